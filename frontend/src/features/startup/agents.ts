import type { Persona } from "../../api/personas";

export const DEFAULT_AGENT = "helpjob";

/** "code" works in a workspace, and so does a persona that requires a folder. */
export function agentNeedsWorkspace(agent: string, personas: readonly Persona[]): boolean {
  if (agent === "code") return true;
  if (agent === DEFAULT_AGENT || agent === "chat") return false;
  return personas.some((p) => p.id === agent && p.requires_folder);
}
