import { describe, expect, it } from "vitest";
import { readJsonReply } from "./json";
import { saveFailure } from "./request";

const reply = async (status: number, body: unknown) => (await readJsonReply(new Response(JSON.stringify(body), { status }))).body;

describe("the failure of a save's reply", () => {
  it.each([
    ["ok false with its error", 200, { ok: false, error: "bad name" }, "fallback", "bad name"],
    ["ok false without an error", 200, { ok: false }, "fallback", "fallback"],
    // A caller without a text of its own still learns that the save failed.
    ["ok false without an error or a fallback", 200, { ok: false }, "", ""],
    ["a failure status without ok", 503, { error: "busy" }, "fallback", "busy"],
    ["a failure status with ok true", 500, { ok: true }, "fallback", null],
    ["a success", 200, {}, "fallback", null],
  ])("%s", async (_, status, body, fallback, expected) => {
    expect(saveFailure(await reply(status, body), fallback)).toBe(expected);
  });
});
