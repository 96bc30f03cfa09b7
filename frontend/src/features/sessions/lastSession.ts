import type { SessionSummary } from "../../api/sessions";
import { recordOf } from "../../api/json";
import { readStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";
import { DEFAULT_AGENT } from "../startup/agents";
import { visibleSessions } from "./sessionList";

/** The stored map from agent kind to its last session; a broken value counts as empty. */
function lastSessions(): Record<string, string> {
  try {
    return recordOf(JSON.parse(readStorage(STORAGE_KEYS.lastSessionByAgent) ?? "{}"), (id): id is string => typeof id === "string");
  } catch {
    return {};
  }
}

/** Remembers the last session of each agent kind. */
export function rememberLastSession(agent: string, sessionId: string): void {
  writeStorage(STORAGE_KEYS.lastSessionByAgent, JSON.stringify({ ...lastSessions(), [agent]: sessionId }));
}

/** The last session of the agent kind when it is still listed and still of that kind. */
export function lastSessionOf(agent: string, sessions: readonly SessionSummary[]): SessionSummary | undefined {
  const id = lastSessions()[agent];
  if (!id) return undefined;
  return visibleSessions(sessions).find((s) => s.session_id === id && (s.agent ?? DEFAULT_AGENT) === agent);
}
