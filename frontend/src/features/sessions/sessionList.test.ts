import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearSessionMachinesForTesting } from "../../api/addresses";
import type { SessionSummary } from "../../api/sessions";
import { groupByMachine, listAllSessions } from "./sessionList";

const BASE = "http://127.0.0.1:4321";

beforeEach(() => {
  window.__HELPMATE_HTTP__ = BASE;
  clearSessionMachinesForTesting();
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__HELPMATE_HTTP__;
});

describe("session list across machines", () => {
  it("merges every machine's list and lets an unreachable machine add nothing", async () => {
    const replies: Record<string, () => Response | Promise<Response>> = {
      [`${BASE}/v1/sessions`]: () => Response.json({ sessions: [{ session_id: "local1", title: "L" }] }),
      [`${BASE}/v1/machines/up/sessions`]: () => Response.json({ live: false, sessions: [{ session_id: "r1", title: "R" }] }),
      [`${BASE}/v1/machines/down/sessions`]: () => Promise.reject(new TypeError("unreachable")),
      [`${BASE}/v1/cloud/machines/7/sessions`]: () => Response.json({ sessions: [{ session_id: "c1" }] }),
    };
    vi.stubGlobal("fetch", vi.fn(async (url: string) => replies[url]?.() ?? new Response("{}", { status: 404 })));
    const sessions = await listAllSessions({
      machines: [
        { id: "up", name: "Up", connected: true },
        { id: "down", name: "Down", connected: false },
      ],
      cloudMachines: [{ id: "cloud:7", name: "Seven", connected: true, origin: "cloud" }],
    });
    expect(sessions.map((s) => [s.session_id, s.machine, s.machine_name, s.machine_offline])).toEqual([
      ["local1", null, undefined, undefined],
      ["r1", "up", "Up", true],
      ["c1", "cloud:7", "Seven", undefined],
    ]);
  });
});

describe("grouping by machine", () => {
  const s = (id: string, updated: number, extra: Partial<SessionSummary> = {}): SessionSummary => ({
    session_id: id,
    title: id,
    updated_at: updated,
    ...extra,
  });

  it("puts this computer first, marks offline machines and orders newest first", () => {
    const groups = groupByMachine(
      [
        s("old", 1),
        s("r", 5, { machine: "m", machine_name: "Lab", machine_offline: true }),
        s("new", 9),
        s("__hidden", 99),
      ],
      "This computer",
    );
    expect(groups.map((g) => [g.name, g.offline, g.sessions.map((x) => x.session_id)])).toEqual([
      ["This computer", false, ["new", "old"]],
      ["Lab", true, ["r"]],
    ]);
  });

  it("keeps the local group even when it is empty", () => {
    expect(groupByMachine([], "Here")).toEqual([{ machine: null, name: "Here", offline: false, sessions: [] }]);
  });
});
