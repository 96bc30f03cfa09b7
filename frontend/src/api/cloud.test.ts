import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addPerson, ConfigurationError, createConfiguration, delegateConnection, getConnections, setConnectionRouting } from "./cloud";

const mode = vi.hoisted(() => ({ cloud: false, base: undefined as string | undefined }));
vi.mock("./service", () => ({
  knownCapabilities: () => ({ cloudMode: mode.cloud, wallet: !mode.cloud }),
  knownCloudBase: () => mode.base,
}));

const AGENT = "http://127.0.0.1:4321";
const CLOUD = "https://cloud.test";

interface Sent {
  url: string;
  headers: Headers;
  body: unknown;
}

function answer(status: number, body: unknown): Sent[] {
  const sent: Sent[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit = {}) => {
      sent.push({ url, headers: new Headers(init.headers), body: typeof init.body === "string" ? JSON.parse(init.body) : undefined });
      return new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
    }),
  );
  return sent;
}

beforeEach(() => {
  window.__HELPMATE_HTTP__ = AGENT;
  window.__HELPMATE_API_TOKEN__ = "tok-1";
  mode.cloud = false;
  mode.base = undefined;
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__HELPMATE_HTTP__;
  delete window.__HELPMATE_API_TOKEN__;
});

describe("cloudFetch", () => {
  it.each([
    ["desktop mode", false, CLOUD, `${AGENT}/v1/cloud/people`],
    ["cloud mode without a known base", true, undefined, `${AGENT}/v1/cloud/people`],
  ])("%s goes through the agent server with its token", async (_, cloud, base, url) => {
    mode.cloud = cloud;
    mode.base = base;
    const sent = answer(200, {});
    await addPerson("slack", "T1", "U1");
    expect(sent[0]?.url).toBe(url);
    expect(sent[0]?.headers.get("X-Taskhand-Token")).toBe("tok-1");
    expect(sent[0]?.headers.get("Authorization")).toBeNull();
    expect(sent[0]?.body).toEqual({ connector: "slack", scope: "T1", member: "U1", name: "" });
  });

  it("cloud mode with a base goes straight there with the bearer and none of the agent server's headers", async () => {
    mode.cloud = true;
    mode.base = CLOUD;
    localStorage.setItem("vyx.cloud.org", "org_7");
    const sent = answer(200, {});
    await setConnectionRouting("c/1", { scope: "T1" });
    localStorage.removeItem("vyx.cloud.org");
    expect(sent[0]?.url).toBe(`${CLOUD}/v1/connections/c%2F1/routing`);
    expect(sent[0]?.headers.get("Authorization")).toBe("Bearer tok-1");
    expect(sent[0]?.headers.get("X-Taskhand-Token")).toBeNull();
    expect(sent[0]?.headers.get("X-VYX-Org")).toBeNull();
    expect(sent[0]?.body).toEqual({ scope: "T1", machine_id: "" });
  });
});

describe("cloud record failures", () => {
  it("a failing connections read is no connections", async () => {
    answer(503, { connections: [{ id: "c1" }] });
    await expect(getConnections()).resolves.toEqual([]);
  });

  it("routing fails with the lower-case status", async () => {
    answer(409, { detail: "machine not in this organisation" });
    await expect(setConnectionRouting("c1", { scope: "T1", machine_id: "m9", persona: "p" })).resolves.toEqual({ ok: false, error: "http 409" });
  });

  it.each([
    [{ detail: "bad sealing key", error: "x" }, "bad sealing key"],
    [{ error: "unknown machine" }, "unknown machine"],
    ["not json", "http 502"],
  ])("delegation fails with %j", async (body, message) => {
    answer(502, body);
    await expect(delegateConnection("c1", "key", "m1")).rejects.toThrow(message);
  });

  it.each([
    [{ detail: { error: "This repository is already configured.", held_by: { name: "site-deploy" } } }, "This repository is already configured.", { name: "site-deploy" }],
    [{ error: "name is required", held_by: "someone" }, "name is required", "someone"],
    [{ detail: "forbidden" }, "forbidden", undefined],
    [{}, "http 409", undefined],
  ])("a refused configuration carries its error and held_by (%j)", async (body, message, heldBy) => {
    answer(409, body);
    const failure = await createConfiguration({ name: "n" }).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ConfigurationError);
    expect((failure as ConfigurationError).message).toBe(message);
    expect((failure as ConfigurationError).heldBy).toEqual(heldBy);
  });
});
