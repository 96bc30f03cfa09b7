import type { Machine } from "../../api/machines";
import type { SessionSummary } from "../../api/sessions";

/** How ids of sessions and machines read to the user. */
export interface Names {
  sessionTitle: (sessionId: string) => string;
  machineName: (machineId: string) => string;
}

/** A session's title when it is listed with one, else its id; a machine's name, else its id (with or without "cloud:"). */
export function namesFrom(sessions: readonly SessionSummary[], machines: readonly Machine[]): Names {
  const titles = new Map(sessions.filter((s) => s.title.trim() !== "").map((s) => [s.session_id, s.title]));
  const machineNames = new Map(machines.map((m) => [m.id, m.name]));
  return {
    sessionTitle: (sessionId) => titles.get(sessionId) ?? sessionId,
    machineName: (machineId) => machineNames.get(machineId) ?? machineNames.get(`cloud:${machineId}`) ?? machineId,
  };
}
