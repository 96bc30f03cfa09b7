import { describe, expect, it, vi } from "vitest";
import { featureOfHash, makeEvent, reportPlatform } from "./usageEvents";
import { BATCH, MAX_QUEUE, UsageReporter, type ReporterDeps } from "./usageReporter";

const KEPT = "3f2b8c1e-7a4d-4e9b-9c2a-1d5e6f7a8b9c";

function setup(options: { consent?: string | null; dnt?: string | null; desktop?: boolean; store?: Record<string, string> } = {}) {
  const store = new Map<string, string>(Object.entries(options.store ?? {}));
  if (options.consent !== null) store.set("brimly.usage.preference.v1", options.consent ?? "yes");
  let n = 0;
  let now = 1_000_000;
  const replies: (() => Promise<Response>)[] = [];
  const fetcher = vi.fn((url: string, init?: RequestInit) => {
    void url;
    void init;
    return (replies.shift() ?? (async () => new Response("{}", { status: 200 })))();
  });
  const deps: ReporterDeps = {
    url: "https://cloud.example/v1/analytics/events",
    desktop: options.desktop ?? true,
    platform: "linux",
    locale: () => "de",
    storage: { read: (k) => store.get(k) ?? null, write: (k, v) => void store.set(k, v), remove: (k) => void store.delete(k) },
    doNotTrack: () => options.dnt ?? null,
    fetch: fetcher as unknown as typeof fetch,
    uuid: () => `00000000-0000-4000-8000-${String(++n).padStart(12, "0")}`,
    now: () => now,
    announce: vi.fn(),
  };
  const reporter = new UsageReporter(deps);
  const advance = (ms: number) => (now += ms);
  const body = (call: number) => JSON.parse(String(fetcher.mock.calls[call]![1]!.body)) as Record<string, unknown>;
  return { reporter, store, fetcher, replies, deps, advance, body };
}

describe("usage events", () => {
  it("keeps only listed names and listed property values", () => {
    const at = new Date(0);
    expect(makeEvent("page_view", {}, "id", at)).toBeNull();
    expect(makeEvent("task_done", { feature: "task", outcome: "success", error_code: "nope", model_family: "llama" }, "id", at)).toEqual({
      id: "id",
      name: "task_done",
      at: "1970-01-01T00:00:00.000Z",
      feature: "task",
      outcome: "success",
    });
    expect(makeEvent("app_active", {}, "id", at)).toBeNull();
    expect(makeEvent("app_active", { active_seconds: 61 }, "id", at)).toBeNull();
    expect(makeEvent("app_active", { active_seconds: 60 }, "id", at)?.active_seconds).toBe(60);
    expect(makeEvent("screen_view", { active_seconds: 30 }, "id", at)).not.toHaveProperty("active_seconds");
  });

  it.each([
    ["#/settings/models", "models"],
    ["#/settings/account", "account"],
    ["#/settings/machines", "connections"],
    ["#/settings/slack", "settings"],
    ["#/s/s_trip", "task"],
    ["#/automations", "routines"],
    ["#/inbox", "inbox"],
    ["#/tools/studio", "home"],
    ["", "home"],
  ])("%s is the feature %s", (hash, feature) => {
    expect(featureOfHash(hash)).toBe(feature);
  });

  it.each([
    ["linux", "ubuntu"],
    ["windows", "windows"],
    ["macos", "macos"],
  ])("%s reports as %s", (platform, reported) => {
    expect(reportPlatform(platform)).toBe(reported);
  });
});

describe("usage reporter", () => {
  it.each([
    ["consent no", { consent: "no" }],
    ["no consent given", { consent: null }],
    ["Do-Not-Track", { dnt: "1" }],
    ["outside the desktop app", { desktop: false }],
  ])("with %s nothing is queued or sent", async (_, options) => {
    const { reporter, fetcher } = setup(options);
    reporter.record("app_open");
    await reporter.flush();
    expect(reporter.queued()).toHaveLength(0);
    expect(fetcher).not.toHaveBeenCalled();
  });

  it("sends the 20 oldest with the install and session ids, and drops them after a 2xx", async () => {
    const { reporter, fetcher, body, store } = setup();
    for (let i = 0; i < 25; i++) reporter.record("file_open");
    await reporter.flush();
    const sent = body(0);
    expect(fetcher.mock.calls[0]![1]).toMatchObject({ method: "POST", credentials: "omit", referrerPolicy: "no-referrer", redirect: "error", cache: "no-store" });
    expect(sent).toMatchObject({ product: "tessaro", platform: "ubuntu", version: "1.0.0", locale: "de", consent: "usage-v1" });
    expect(sent.install_id).toBe(store.get("brimly.usage.install.v1"));
    expect((sent.events as unknown[]).length).toBe(BATCH);
    expect(reporter.queued()).toHaveLength(5);
  });

  it("keeps the events when the answer fails or consent changed meanwhile, and runs one flush at a time", async () => {
    const { reporter, fetcher, replies } = setup();
    reporter.record("file_open");
    replies.push(async () => new Response("", { status: 503 }));
    await reporter.flush();
    expect(reporter.queued()).toHaveLength(1);

    let answer: (r: Response) => void = () => undefined;
    replies.push(() => new Promise<Response>((resolve) => (answer = resolve)));
    const first = reporter.flush();
    void reporter.flush();
    expect(fetcher).toHaveBeenCalledTimes(2);
    reporter.setConsent(false);
    reporter.setConsent(true);
    const queuedAfterToggle = reporter.queued().length;
    answer(new Response("{}", { status: 200 }));
    await first;
    expect(reporter.queued()).toHaveLength(queuedAfterToggle);
  });

  it("holds at most 100 events, the oldest going first", () => {
    const { reporter } = setup();
    for (let i = 0; i < MAX_QUEUE + 5; i++) reporter.record("file_open");
    expect(reporter.queued()).toHaveLength(MAX_QUEUE);
    expect(reporter.queued()[0]!.id).toBe("00000000-0000-4000-8000-000000000007");
  });

  it("turning consent off empties the queue and deletes the install id once; turning it on records app_open", async () => {
    const { reporter, store, fetcher, body, deps } = setup({ store: { "brimly.usage.install.v1": KEPT } });
    reporter.record("file_open");
    reporter.setConsent(false);
    expect(reporter.queued()).toHaveLength(0);
    expect(store.has("brimly.usage.install.v1")).toBe(false);
    await vi.waitFor(() => expect(store.has("brimly.usage.delete.v1")).toBe(false));
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(fetcher.mock.calls[0]![1]!.method).toBe("DELETE");
    expect(body(0)).toEqual({ install_id: KEPT });
    await reporter.deleteKeptInstall();
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(deps.announce).toHaveBeenCalledTimes(1);
    reporter.setConsent(true);
    expect(reporter.queued().map((e) => e.name)).toEqual(["app_open"]);
  });

  it("keeps a deletion that failed, and discards a kept value that is no UUID", async () => {
    const failing = setup({ consent: "no", store: { "brimly.usage.delete.v1": KEPT } });
    failing.replies.push(async () => new Response("", { status: 500 }));
    await failing.reporter.deleteKeptInstall();
    expect(failing.store.get("brimly.usage.delete.v1")).toBe(KEPT);

    const junk = setup({ consent: "no", store: { "brimly.usage.delete.v1": "not-an-id" } });
    await junk.reporter.deleteKeptInstall();
    expect(junk.fetcher).not.toHaveBeenCalled();
    expect(junk.store.has("brimly.usage.delete.v1")).toBe(false);
  });

  // A reply the test answers when it wants to.
  function heldReply(replies: (() => Promise<Response>)[]) {
    let answer: (status: number) => void = () => undefined;
    replies.push(() => new Promise<Response>((resolve) => (answer = (status) => resolve(new Response("{}", { status })))));
    return (status = 200) => answer(status);
  }
  const methods = (fetcher: ReturnType<typeof setup>["fetcher"]) => fetcher.mock.calls.map((call) => call[1]!.method);

  it("an opt-out while a report is on its way sends the deletion only after the report was answered", async () => {
    const { reporter, fetcher, replies, store } = setup();
    reporter.record("file_open");
    const answerReport = heldReply(replies);
    const flushed = reporter.flush();
    const install = store.get("brimly.usage.install.v1");
    reporter.setConsent(false);
    await Promise.resolve();
    expect(methods(fetcher)).toEqual(["POST"]);
    answerReport();
    await flushed;
    await vi.waitFor(() => expect(methods(fetcher)).toEqual(["POST", "DELETE"]));
    expect(JSON.parse(String(fetcher.mock.calls[1]![1]!.body))).toEqual({ install_id: install });
  });

  it("opting out again while the deletion runs sends it once; an id kept meanwhile follows it", async () => {
    const { reporter, fetcher, replies, store } = setup({ store: { "brimly.usage.install.v1": KEPT } });
    const answerFirst = heldReply(replies);
    reporter.setConsent(false);
    reporter.setConsent(true);
    reporter.setConsent(false);
    await vi.waitFor(() => expect(fetcher).toHaveBeenCalledTimes(1));
    answerFirst();
    await vi.waitFor(() => expect(store.has("brimly.usage.delete.v1")).toBe(false));
    expect(methods(fetcher)).toEqual(["DELETE"]);

    const answerSecond = heldReply(replies);
    store.set("brimly.usage.install.v1", KEPT);
    reporter.setConsent(false);
    await vi.waitFor(() => expect(fetcher).toHaveBeenCalledTimes(2));
    reporter.setConsent(true);
    reporter.record("file_open");
    await reporter.flush();
    const newer = store.get("brimly.usage.install.v1");
    reporter.setConsent(false);
    answerSecond();
    await vi.waitFor(() => expect(store.has("brimly.usage.delete.v1")).toBe(false));
    expect(fetcher.mock.calls.slice(1).map((call) => [call[1]!.method, JSON.parse(String(call[1]!.body)).install_id])).toEqual([
      ["DELETE", KEPT],
      ["POST", newer],
      ["DELETE", newer],
    ]);
  });

  it("counts attentive seconds with recent input and reports at 45", () => {
    const { reporter, advance } = setup();
    reporter.noteInput();
    for (let i = 0; i < 2; i++) {
      advance(15_000);
      reporter.tick(true);
    }
    advance(15_000);
    reporter.tick(false);
    expect(reporter.queued()).toHaveLength(0);
    advance(15_000);
    reporter.tick(true);
    expect(reporter.queued().map((e) => [e.name, e.active_seconds])).toEqual([["app_active", 45]]);
    // Input older than a minute stops the count.
    advance(61_000);
    reporter.tick(true);
    reporter.pageAway();
    expect(reporter.queued()).toHaveLength(1);
  });
});
