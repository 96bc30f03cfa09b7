import type { Persona } from "../../api/personas";

export const DEFAULT_AGENT = "helpjob";
export const BUILT_IN_AGENTS: readonly string[] = [DEFAULT_AGENT, "chat", "code"];

/** "code" works in a workspace, and so does a persona that requires a folder. */
export function agentNeedsWorkspace(agent: string, personas: readonly Persona[]): boolean {
  if (agent === "code") return true;
  if (BUILT_IN_AGENTS.includes(agent)) return false;
  return personas.some((p) => p.id === agent && p.requires_folder);
}

export interface AgentChoice {
  value: string;
  label: string;
}

/** The built-in kinds with their labels, then the machine's personas that are switched on. */
export function agentChoices(personas: readonly Persona[], builtInLabel: (kind: string) => string): AgentChoice[] {
  return [
    ...BUILT_IN_AGENTS.map((kind) => ({ value: kind, label: builtInLabel(kind) })),
    ...personas.filter((p) => p.enabled && !BUILT_IN_AGENTS.includes(p.id)).map((p) => ({ value: p.id, label: p.name })),
  ];
}
