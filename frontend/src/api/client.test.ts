import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiFetch, DEFAULT_REQUEST_LIMIT_MS, RequestTimeoutError, resetUnauthorizedThrottleForTesting } from "./client";

const BASE = "http://127.0.0.1:4321";
let fetchMock: ReturnType<typeof vi.fn>;
let unauthorized: number;
const count = () => {
  unauthorized++;
};

beforeEach(() => {
  vi.useFakeTimers();
  window.__HELPMATE_HTTP__ = BASE;
  window.__HELPMATE_API_TOKEN__ = "f".repeat(64);
  localStorage.clear();
  resetUnauthorizedThrottleForTesting();
  unauthorized = 0;
  window.addEventListener("taskhand:api-unauthorized", count);
  fetchMock = vi.fn(async () => new Response("{}", { status: 401 }));
  vi.stubGlobal("fetch", fetchMock);
});

afterEach(() => {
  window.removeEventListener("taskhand:api-unauthorized", count);
  vi.unstubAllGlobals();
  vi.useRealTimers();
  delete window.__HELPMATE_HTTP__;
  delete window.__HELPMATE_API_TOKEN__;
});

describe("apiFetch headers", () => {
  it("adds the token and the organisation and keeps the caller's options", async () => {
    fetchMock.mockResolvedValueOnce(new Response("{}", { status: 200 }));
    localStorage.setItem("vyx.cloud.org", "org_7");
    const signal = new AbortController().signal;
    await apiFetch(`${BASE}/v1/settings`, { method: "POST", body: "x", signal, cache: "no-store", headers: { A: "1" } });
    const [, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    const headers = new Headers(init.headers);
    expect(headers.get("X-Taskhand-Token")).toBe("f".repeat(64));
    expect(headers.get("X-VYX-Org")).toBe("org_7");
    expect(headers.get("A")).toBe("1");
    expect(init).toMatchObject({ method: "POST", body: "x", cache: "no-store" });
    expect(init.signal?.aborted).toBe(false);
  });

  it("sends no token header without a token and no organisation header without one", async () => {
    delete window.__HELPMATE_API_TOKEN__;
    fetchMock.mockResolvedValueOnce(new Response("{}", { status: 200 }));
    await apiFetch(`${BASE}/v1/health`);
    const headers = new Headers((fetchMock.mock.calls[0] as [string, RequestInit])[1].headers);
    expect(headers.has("X-Taskhand-Token")).toBe(false);
    expect(headers.has("X-VYX-Org")).toBe(false);
  });
});

describe("apiFetch and a lost authorisation", () => {
  it("reports a 401 from the local server at most once every 2 s and returns the answer", async () => {
    const first = await apiFetch(`${BASE}/v1/settings`);
    expect(first.status).toBe(401);
    await apiFetch(`${BASE}/v1/sessions`);
    expect(unauthorized).toBe(1);
    vi.advanceTimersByTime(1999);
    await apiFetch(`${BASE}/v1/settings`);
    expect(unauthorized).toBe(1);
    vi.advanceTimersByTime(1);
    await apiFetch(`${BASE}/v1/settings`);
    expect(unauthorized).toBe(2);
  });

  it.each([
    `${BASE}/v1/machines`,
    `${BASE}/v1/machines/m1/sessions`,
    `${BASE}/v1/cloud/machines`,
    `${BASE}/v1/cloud/status`,
    `${BASE}/v1/brimly/account/models`,
    "http://127.0.0.1:9999/v1/settings",
  ])("does not report a 401 from %s", async (url) => {
    await apiFetch(url);
    expect(unauthorized).toBe(0);
  });

  it("does not report other failure statuses", async () => {
    fetchMock.mockResolvedValue(new Response("{}", { status: 403 }));
    await apiFetch(`${BASE}/v1/settings`);
    expect(unauthorized).toBe(0);
  });
});

describe("apiFetch time limits", () => {
  // A server that accepts the request and never answers: only an abort ends the wait.
  const neverAnswers = async (_url: string, init: RequestInit) =>
    new Promise<Response>((_, fail) => init.signal?.addEventListener("abort", () => fail(new DOMException("aborted", "AbortError"))));

  const outcome = (request: Promise<Response>) => request.then(() => "answered", (failure: unknown) => failure);

  it("fails like a network failure once its limit passes", async () => {
    fetchMock.mockImplementation(neverAnswers);
    const cases: Array<[RequestInit & { timeoutMs?: number }, number]> = [
      [{}, DEFAULT_REQUEST_LIMIT_MS],
      [{ timeoutMs: 10_000 }, 10_000],
      [{ timeoutMs: 360_000 }, 360_000],
    ];
    for (const [init, limit] of cases) {
      const result = outcome(apiFetch(`${BASE}/v1/sessions`, init));
      await vi.advanceTimersByTimeAsync(limit - 1);
      let settled: unknown = "pending";
      void result.then((r) => (settled = r));
      await Promise.resolve();
      expect(settled).toBe("pending");
      await vi.advanceTimersByTimeAsync(1);
      const failure = await result;
      expect(failure).toBeInstanceOf(RequestTimeoutError);
      expect(failure).toBeInstanceOf(TypeError);
    }
  });

  it("passes the caller's own abort through and waits without a limit when told to", async () => {
    fetchMock.mockImplementation(neverAnswers);
    const caller = new AbortController();
    const cancelled = outcome(apiFetch(`${BASE}/v1/sessions`, { signal: caller.signal }));
    caller.abort();
    expect(((await cancelled) as Error).name).toBe("AbortError");

    const picker = outcome(apiFetch(`${BASE}/v1/workspaces/pick`, { method: "POST", timeoutMs: null }));
    let settled = false;
    void picker.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(10 * DEFAULT_REQUEST_LIMIT_MS);
    expect(settled).toBe(false);
  });
});
