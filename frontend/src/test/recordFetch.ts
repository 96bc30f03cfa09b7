import { vi } from "vitest";

export const TEST_BASE = "http://127.0.0.1:4321";

export interface SentRequest {
  url: string;
  method: string;
  body: unknown;
  contentType: string | null;
}

/** Stubs fetch with canned replies (one per call, the last one repeated) and records what was sent. */
export function recordFetch(replies: Array<{ status?: number; body?: unknown }> = [{}]) {
  window.__HELPMATE_HTTP__ = TEST_BASE;
  const sent: SentRequest[] = [];
  let index = 0;
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const headers = new Headers(init.headers);
      sent.push({
        url,
        method: init.method ?? "GET",
        body: typeof init.body === "string" ? JSON.parse(init.body) : undefined,
        contentType: headers.get("Content-Type"),
      });
      const reply = replies[Math.min(index++, replies.length - 1)] ?? {};
      return new Response(JSON.stringify(reply.body ?? { ok: true }), { status: reply.status ?? 200 });
    }),
  );
  return sent;
}

export function stopRecordingFetch(): void {
  vi.unstubAllGlobals();
  delete window.__HELPMATE_HTTP__;
}
