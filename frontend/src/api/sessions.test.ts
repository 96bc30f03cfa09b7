import { afterEach, describe, expect, it, vi } from "vitest";
import { stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { getSessionMessages } from "./sessions";

afterEach(stopRecordingFetch);

function replyWith(status: number, body: string) {
  window.__HELPMATE_HTTP__ = TEST_BASE;
  vi.stubGlobal("fetch", vi.fn(async () => new Response(body, { status })));
}

describe("reading a session's history", () => {
  it.each([
    ["a list", 200, '{"messages":[{"role":"user","content":"hi"},7]}', [{ role: "user", content: "hi" }]],
    ["no messages key", 200, "{}", []],
  ])("%s reads as the history", async (_, status, body, expected) => {
    replyWith(status, body);
    await expect(getSessionMessages("s1")).resolves.toEqual(expected);
  });

  // A failed read must not replace the conversation shown with an empty one.
  it.each([
    ["a failure status", 502, '{"messages":[]}'],
    ["a reply that is not JSON", 200, "<html>proxy error</html>"],
    ["a JSON reply that is not an object", 200, "[]"],
  ])("%s rejects", async (_, status, body) => {
    replyWith(status, body);
    await expect(getSessionMessages("s1")).rejects.toThrow();
  });
});
