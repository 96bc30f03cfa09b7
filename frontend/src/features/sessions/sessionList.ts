import { getCloudMachines, getMachines, type Machine } from "../../api/machines";
import { getLocalSessions, getMachineSessions, type SessionSummary } from "../../api/sessions";

export interface MachineLists {
  machines: Machine[];
  cloudMachines: Machine[];
}

/** Local machines and, when the cloud session is "ok", cloud machines; failures give none. */
export async function listMachines(includeCloud: boolean): Promise<MachineLists> {
  const [machines, cloud] = await Promise.all([
    getMachines().catch(() => []),
    includeCloud ? getCloudMachines() : Promise.resolve({ session: "signed_out" as const, machines: [] }),
  ]);
  return { machines, cloudMachines: cloud.session === "ok" ? cloud.machines : [] };
}

/** The local list plus every machine's list; one unreachable machine never blocks the others. */
export async function listAllSessions(lists: MachineLists, workspace?: string | null): Promise<SessionSummary[]> {
  const remote = [...lists.machines, ...lists.cloudMachines].map((machine) =>
    getMachineSessions(machine.id, machine.name).catch(() => []),
  );
  const [local, ...others] = await Promise.all([getLocalSessions(workspace), ...remote]);
  return [...local, ...others.flat()];
}

export function updatedAtValue(value: string | number | undefined): number {
  if (value === undefined) return 0;
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  const date = Date.parse(value);
  if (!Number.isNaN(date)) return date;
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

export function visibleSessions(sessions: readonly SessionSummary[]): SessionSummary[] {
  return sessions.filter((s) => !s.session_id.startsWith("__"));
}

/** The session named by the hash when it is listed, else the one updated last. */
export function sessionToRestore(sessions: readonly SessionSummary[], hashSessionId?: string): SessionSummary | undefined {
  const candidates = visibleSessions(sessions);
  if (hashSessionId) {
    const named = candidates.find((s) => s.session_id === hashSessionId);
    if (named) return named;
  }
  let latest: SessionSummary | undefined;
  for (const session of candidates) {
    if (!latest || updatedAtValue(session.updated_at) > updatedAtValue(latest.updated_at)) latest = session;
  }
  return latest;
}

export interface MachineGroup {
  machine: string | null;
  name: string;
  offline: boolean;
  sessions: SessionSummary[];
}

/** Sessions grouped by machine, this computer first, newest first inside a group. */
export function groupByMachine(sessions: readonly SessionSummary[], localName: string): MachineGroup[] {
  const groups = new Map<string, MachineGroup>();
  groups.set("", { machine: null, name: localName, offline: false, sessions: [] });
  for (const session of visibleSessions(sessions)) {
    const key = session.machine_name !== undefined ? (session.machine ?? "") : "";
    let group = groups.get(key);
    if (!group) {
      group = { machine: session.machine ?? null, name: session.machine_name ?? key, offline: false, sessions: [] };
      groups.set(key, group);
    }
    if (session.machine_offline) group.offline = true;
    group.sessions.push(session);
  }
  for (const group of groups.values()) {
    group.sessions.sort((a, b) => updatedAtValue(b.updated_at) - updatedAtValue(a.updated_at));
  }
  return [...groups.values()].filter((g) => g.machine === null || g.sessions.length > 0);
}
