import { base, forgetSessionMachine, machineBase, rememberSessionMachine, sessionBase, sessionMachine, pathParam } from "./addresses";
import { apiFetch } from "./client";
import { getJson, HttpStatusError, isObject, listOf, text, type JsonObject } from "./json";

export interface SessionSummary {
  session_id: string;
  title: string;
  updated_at?: string | number;
  workspace?: string | null;
  agent?: string;
  machine?: string | null;
  machine_name?: string;
  machine_offline?: boolean;
}

/** The machine a session lives on: the one that listed it, or null for a session of this computer. */
export function machineOfSession(session: SessionSummary | undefined): string | null {
  return session?.machine_name !== undefined ? (session.machine ?? null) : null;
}

export function readSession(value: unknown): SessionSummary[] {
  if (!isObject(value) || typeof value.session_id !== "string") return [];
  const updated = value.updated_at;
  return [
    {
      session_id: value.session_id,
      title: text(value.title) ?? "",
      updated_at: typeof updated === "string" || typeof updated === "number" ? updated : undefined,
      workspace: text(value.workspace) ?? null,
      agent: text(value.agent),
      machine: text(value.machine) ?? null,
    },
  ];
}

export async function getLocalSessions(workspace?: string | null): Promise<SessionSummary[]> {
  const query = workspace ? `?workspace=${encodeURIComponent(workspace)}` : "";
  const { body } = await getJson(`${base()}/v1/sessions${query}`);
  const sessions = listOf(body, "sessions").flatMap(readSession);
  for (const session of sessions) forgetSessionMachine(session.session_id);
  return sessions;
}

/** A remote machine's sessions; each enters the session map so later requests go to that machine. */
export async function getMachineSessions(machineId: string, machineName: string): Promise<SessionSummary[]> {
  const { body } = await getJson(`${machineBase(machineId)}/sessions`);
  const offline = body.live === false;
  return listOf(body, "sessions")
    .flatMap(readSession)
    .map((session) => {
      rememberSessionMachine(session.session_id, machineId);
      const remote: SessionSummary = { ...session, machine: machineId, machine_name: machineName };
      if (offline) remote.machine_offline = true;
      return remote;
    });
}

export function messagesUrl(sessionId: string): string {
  const machine = sessionMachine(sessionId);
  if (machine) return `${machineBase(machine)}/sessions/${pathParam(sessionId)}/messages`;
  return `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}/messages`;
}

/** The session's history; a failure status or a reply that is not a JSON object rejects rather than reading as empty. */
export async function getSessionMessages(sessionId: string): Promise<JsonObject[]> {
  const response = await apiFetch(messagesUrl(sessionId));
  if (!response.ok) throw new HttpStatusError(`messages: ${response.status}`, response.status);
  const body: unknown = await response.json();
  if (!isObject(body)) throw new Error("messages: not a JSON object");
  return listOf(body, "messages").filter(isObject);
}

export function sessionRootsUrl(sessionId: string): string {
  return `${sessionBase(sessionId)}/v1/sessions/${pathParam(sessionId)}/roots`;
}
