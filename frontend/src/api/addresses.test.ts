import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiBase, clearSessionMachinesForTesting, machineBase, sessionBase } from "./addresses";
import { getLocalSessions, getMachineSessions, messagesUrl, sessionRootsUrl } from "./sessions";

const BASE = "http://127.0.0.1:4321";

beforeEach(() => {
  window.__HELPMATE_HTTP__ = BASE;
  clearSessionMachinesForTesting();
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__HELPMATE_HTTP__;
});

function answerWith(body: unknown) {
  vi.stubGlobal("fetch", vi.fn(async () => new Response(JSON.stringify(body), { status: 200 })));
}

describe("address forms", () => {
  it.each([
    ["cloud:7", `${BASE}/v1/cloud/machines/7`, `${BASE}/v1/cloud/machines/7/p`],
    ["m-atlas", `${BASE}/v1/machines/m-atlas`, `${BASE}/v1/machines/m-atlas/p`],
    ["a b", `${BASE}/v1/machines/a b`, `${BASE}/v1/machines/a b/p`],
  ])("machine %s", (id, machine, api) => {
    expect(machineBase(id)).toBe(machine);
    expect(apiBase(id)).toBe(api);
  });

  it("uses the base without a machine", () => {
    expect(apiBase()).toBe(BASE);
    expect(sessionBase("unknown")).toBe(BASE);
  });

  it("reads a cloud machine's session through its proxy once listed", async () => {
    answerWith({ live: true, sessions: [{ session_id: "abc", title: "t" }] });
    await getMachineSessions("cloud:7", "Cloud seven");
    expect(messagesUrl("abc")).toBe(`${BASE}/v1/cloud/machines/7/sessions/abc/messages`);
    expect(sessionRootsUrl("abc")).toBe(`${BASE}/v1/cloud/machines/7/p/v1/sessions/abc/roots`);
  });

  it("forgets the machine when the session is listed locally again", async () => {
    answerWith({ live: false, sessions: [{ session_id: "abc" }] });
    const remote = await getMachineSessions("m1", "One");
    expect(remote[0]).toMatchObject({ machine: "m1", machine_name: "One", machine_offline: true });
    answerWith({ sessions: [{ session_id: "abc" }] });
    await getLocalSessions();
    expect(messagesUrl("abc")).toBe(`${BASE}/v1/sessions/abc/messages`);
  });
});
