import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Connector } from "../../api/connectors";
import { grantFromMessage, managedProvider, sealedGrantPayload, waitForGrant, WAIT_MAX_READS, WAIT_POLL_MS } from "./managedConnection";

const CLOUD = "https://cloud.brimly.example";
const grant = { type: "taskhand-managed-grant", connector: "gmail", machine_credential: "mc", broker_user_id: "u1", machine_id: "m", email: "d@x" };

describe("the grant message filter", () => {
  it.each([
    ["the right message", { origin: CLOUD, data: grant }, true],
    ["another origin", { origin: "https://evil.example", data: grant }, false],
    ["the cloud origin on another port", { origin: `${CLOUD}:8443`, data: grant }, false],
    ["another type", { origin: CLOUD, data: { ...grant, type: "taskhand-other" } }, false],
    ["another connector", { origin: CLOUD, data: { ...grant, connector: "slack" } }, false],
    ["a text message", { origin: CLOUD, data: "taskhand-managed-grant" }, false],
    ["no data", { origin: CLOUD, data: null }, false],
  ])("%s", (_, event, accepted) => {
    expect(grantFromMessage(event, CLOUD, "gmail") !== null).toBe(accepted);
  });

  it("keeps the form apart from the credential, dropping type and machine id", () => {
    expect(sealedGrantPayload(grant)).toEqual({ form: { connector: "gmail", email: "d@x" }, machine_credential: "mc", broker_user_id: "u1" });
  });

  it.each([
    ["gmail", "google"],
    ["google_drive", "google"],
    ["outlook", "microsoft"],
    ["github", "github"],
    ["telegram", undefined],
    ["constructor", undefined],
  ])("%s signs in through %s", (connector, provider) => {
    expect(managedProvider(connector)).toBe(provider);
  });
});

describe("waiting for the grant", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const machine = { id: "m-1", name: "M", connected: true, seal_pubkey: btoa(String.fromCharCode(...new Uint8Array(32).fill(9))) };
  const notConnected: Connector[] = [];

  function setup(sendGrant = vi.fn(async (sealed: string) => ({ ok: sealed.length > 0 }))) {
    const target = new EventTarget();
    const readConnectors = vi.fn(async () => notConnected);
    const wait = waitForGrant({ cloudOrigin: CLOUD, connector: "gmail", machine, readConnectors, onConnectors: () => undefined, sendGrant, target });
    const post = (origin: string, data: unknown) => target.dispatchEvent(new MessageEvent("message", { origin, data }));
    return { wait, readConnectors, sendGrant, post };
  }

  it("ignores wrong messages and ends on the right one with a sealed grant", async () => {
    const { wait, sendGrant, post } = setup();
    post("https://evil.example", grant);
    post(CLOUD, { ...grant, connector: "slack" });
    post(CLOUD, { ...grant, type: "other" });
    expect(sendGrant).not.toHaveBeenCalled();
    post(CLOUD, grant);
    expect(await wait.done).toEqual({ kind: "connected" });
    expect(sendGrant).toHaveBeenCalledTimes(1);
    expect(atob(sendGrant.mock.calls[0]![0]).length).toBeGreaterThan(48);
  });

  it("ends with the message's error, and says the machine failed when storing fails", async () => {
    const first = setup();
    first.post(CLOUD, { type: "taskhand-managed-grant", connector: "gmail", error: "access_denied" });
    expect(await first.wait.done).toEqual({ kind: "failed", error: "access_denied" });

    const second = setup(vi.fn(async (sealed: string) => ({ ok: false, error: `HTTP 500 ${sealed.length}` })));
    second.post(CLOUD, grant);
    expect(await second.wait.done).toEqual({ kind: "failed", error: "the machine could not store the connection" });
  });

  it("sends a grant once, and lets its answer end the wait even past the last re-read", async () => {
    let answer: (result: { ok: boolean }) => void = () => undefined;
    const sendGrant = vi.fn(() => new Promise<{ ok: boolean }>((resolve) => (answer = resolve)));
    const { wait, post } = setup(sendGrant);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS * (WAIT_MAX_READS - 1));
    post(CLOUD, grant);
    post(CLOUD, grant);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS * 2);
    expect(sendGrant).toHaveBeenCalledTimes(1);
    answer({ ok: true });
    expect(await wait.done).toEqual({ kind: "connected" });
  });

  it("re-reads every 4 s and gives up after 45 reads", async () => {
    const { wait, readConnectors } = setup();
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS - 1);
    expect(readConnectors).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(readConnectors).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS * (WAIT_MAX_READS - 1));
    expect(await wait.done).toEqual({ kind: "gave-up" });
    await vi.advanceTimersByTimeAsync(WAIT_POLL_MS * 3);
    expect(readConnectors).toHaveBeenCalledTimes(WAIT_MAX_READS);
  });
});
