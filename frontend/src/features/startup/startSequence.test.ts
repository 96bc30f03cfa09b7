import { afterEach, describe, expect, it, vi } from "vitest";
import type { SessionSummary } from "../../api/sessions";
import { getCapabilities } from "../../api/service";
import { readSettings } from "../../api/settings";
import { parseHash } from "../../routes/hash";
import { sessionToRestore, updatedAtValue } from "../sessions/sessionList";
import { defaultStartDeps, HEALTH_ATTEMPTS, HEALTH_RETRY_MS, HEALTH_TRY_LIMIT_MS, runStartSequence, waitForHealth, type StartDeps } from "./startSequence";

const session = (id: string, updated_at?: string | number, extra: Partial<SessionSummary> = {}): SessionSummary => ({
  session_id: id,
  title: id,
  updated_at,
  ...extra,
});

function deps(overrides: Partial<StartDeps> = {}): StartDeps {
  return {
    getHealth: async () => ({ model: "qwen3:8b" }),
    getCapabilities: async () => ({ cloudMode: false, wallet: true }),
    getSettings: async () => readSettings({ onboarded: true }),
    listMachines: async () => ({ machines: [], cloudMachines: [] }),
    listAllSessions: async () => [],
    getSessionMessages: async () => [{ role: "user", content: "hi" }],
    getRecentWorkspaces: async () => [],
    getPersonas: async () => ({ personas: [] }),
    sleep: async () => undefined,
    ...overrides,
  };
}

afterEach(() => vi.unstubAllGlobals());

describe("waiting for the agent server", () => {
  it("tries 41 times, 500 ms apart, then gives up", async () => {
    const sleeps: number[] = [];
    const getHealth = vi.fn(async () => {
      throw new Error("down");
    });
    await expect(waitForHealth({ getHealth, sleep: async (ms) => void sleeps.push(ms), now: () => 0 })).resolves.toBeUndefined();
    expect(getHealth).toHaveBeenCalledTimes(HEALTH_ATTEMPTS);
    expect(HEALTH_ATTEMPTS).toBe(41);
    expect(sleeps).toEqual(Array(40).fill(500));
  });

  it("a try that used up its time is followed by the next at once", async () => {
    let clock = 0;
    const sleeps: number[] = [];
    const getHealth = async () => {
      clock += HEALTH_TRY_LIMIT_MS;
      throw new Error("timed out");
    };
    await waitForHealth({ getHealth, sleep: async (ms) => void sleeps.push(ms), now: () => clock });
    expect(sleeps).toEqual(Array(40).fill(0));
  });

  it("ends after about 20 s against a server that accepts and never answers", async () => {
    vi.useFakeTimers();
    try {
      const fetchMock = vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise<Response>((_, fail) => init.signal?.addEventListener("abort", () => fail(new DOMException("aborted", "AbortError")))),
      );
      vi.stubGlobal("fetch", fetchMock);
      let result: unknown = "waiting";
      void waitForHealth(defaultStartDeps).then((health) => (result = health));
      await vi.advanceTimersByTimeAsync(HEALTH_ATTEMPTS * HEALTH_RETRY_MS + 100);
      expect(result).toBeUndefined();
      expect(fetchMock).toHaveBeenCalledTimes(HEALTH_ATTEMPTS);
    } finally {
      vi.useRealTimers();
    }
  });

  it("goes on as soon as health answers", async () => {
    let calls = 0;
    const getHealth = async () => {
      if (++calls < 3) throw new Error("starting");
      return { model: "m" };
    };
    await expect(waitForHealth({ getHealth, sleep: async () => undefined })).resolves.toEqual({ model: "m" });
    expect(calls).toBe(3);
  });

  it("without health the start screen ends with nothing restored", async () => {
    const result = await runStartSequence(parseHash(""), true, deps({ getHealth: async () => Promise.reject(new Error("x")) }));
    expect(result).toMatchObject({ healthy: false, openWorkspaceChooser: false });
    expect(result.session).toBeUndefined();
  });
});

describe("restoring the last session", () => {
  const sessions = [session("old", "2026-01-01T00:00:00Z"), session("__internal", "2027-01-01T00:00:00Z"), session("new", "2026-03-01T10:00:00Z", { workspace: "/w", agent: "code" })];

  it("takes the session of the hash when it is listed", async () => {
    const result = await runStartSequence(parseHash("#/s/old"), true, deps({ listAllSessions: async () => sessions }));
    expect(result.session?.session_id).toBe("old");
    expect(result.messages).toHaveLength(1);
  });

  it("else the latest one, never one whose id begins with __", async () => {
    const result = await runStartSequence(parseHash("#/s/gone"), true, deps({ listAllSessions: async () => sessions }));
    expect(result).toMatchObject({ session: { session_id: "new" }, agent: "code", workspace: "/w", model: "qwen3:8b" });
  });

  it("shows an empty conversation when the history cannot be read", async () => {
    const result = await runStartSequence(parseHash(""), true, deps({
      listAllSessions: async () => sessions,
      getSessionMessages: async () => Promise.reject(new Error("x")),
    }));
    expect(result.session?.session_id).toBe("new");
    expect(result.messages).toEqual([]);
  });

  it.each([
    [session("a", "2026-01-01"), session("b", 5), "a"],
    [session("a", 10), session("b", "20"), "b"],
    [session("a", "not a date"), session("b", undefined), "a"],
  ])("orders %j and %j", (a, b, winner) => {
    expect(sessionToRestore([a, b])?.session_id).toBe(winner);
  });

  it("reads updated_at as a date, else a number, else 0", () => {
    expect(updatedAtValue("2026-01-01T00:00:00Z")).toBe(Date.UTC(2026, 0, 1));
    expect(updatedAtValue("17e2")).toBe(1700);
    expect(updatedAtValue("soon")).toBe(0);
    expect(updatedAtValue(undefined)).toBe(0);
  });
});

describe("start-up reads", () => {
  it("opens the onboarding only when the desktop settings say not onboarded", async () => {
    const notOnboarded = deps({ getSettings: async () => readSettings({ onboarded: false }) });
    expect((await runStartSequence(parseHash(""), true, notOnboarded)).openOnboarding).toBe(true);
    expect((await runStartSequence(parseHash(""), false, notOnboarded)).openOnboarding).toBe(false);
    const cloud = await runStartSequence(parseHash(""), false, notOnboarded);
    expect(cloud.settings?.onboarded).toBe(false);
    const failing = deps({ getSettings: async () => Promise.reject(new Error("x")) });
    expect((await runStartSequence(parseHash(""), true, failing)).openOnboarding).toBe(false);
  });

  it.each([
    ["#/approve/AB-12", "approve"],
    ["#/tools/studio", "tools"],
    ["#/settings/voice", "settings"],
    ["#/s/x", "conversation"],
  ])("routes %s to %s", async (hash, view) => {
    expect((await runStartSequence(parseHash(hash), true, deps())).view).toBe(view);
  });

  it.each([
    ["not json", { cloudMode: false, wallet: true }],
    [JSON.stringify({ mode: "cloud", wallet: false, cloud: { base: "https://c.example/" } }), { cloudMode: true, wallet: false, cloudBase: "https://c.example" }],
    [JSON.stringify({ mode: "desktop" }), { cloudMode: false, wallet: true }],
  ])("capabilities %s", async (body, expected) => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response(body, { status: 200 })));
    expect(await getCapabilities()).toEqual(expected);
  });

  it("counts a failing capabilities read as desktop mode", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("network"))));
    expect(await getCapabilities()).toEqual({ cloudMode: false, wallet: true });
  });
});
