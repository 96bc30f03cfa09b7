import { readStorage, STORAGE_KEYS, writeStorage } from "../../shell/storage";

/** Remembers the last session of each agent kind. */
export function rememberLastSession(agent: string, sessionId: string): void {
  let map: Record<string, string> = {};
  try {
    const parsed: unknown = JSON.parse(readStorage(STORAGE_KEYS.lastSessionByAgent) ?? "{}");
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) map = parsed as Record<string, string>;
  } catch {
    map = {};
  }
  map[agent] = sessionId;
  writeStorage(STORAGE_KEYS.lastSessionByAgent, JSON.stringify(map));
}
