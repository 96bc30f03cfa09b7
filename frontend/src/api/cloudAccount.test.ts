import { afterEach, describe, expect, it, vi } from "vitest";
import { completeNativeSignIn, SIGNIN_FAILED, signOutOfCloud, SIGNOUT_FAILED } from "./cloudAccount";

function answer(status: number, body: string) {
  vi.stubGlobal("fetch", vi.fn(async () => new Response(body, { status, headers: { "Content-Type": "application/json" } })));
}

describe("cloud account requests", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["a text answer", 200, "OK"],
    ["a JSON list", 200, "[]"],
    ["a failure status", 500, "{}"],
  ])("completing a native sign-in fails on %s", async (_, status, body) => {
    answer(status, body);
    await expect(completeNativeSignIn("st", "code")).rejects.toThrow(SIGNIN_FAILED);
  });

  it("completes on any JSON object", async () => {
    answer(200, "{}");
    await expect(completeNativeSignIn("st", "code")).resolves.toEqual({});
  });

  it.each([
    ["ok false", 200, '{"ok":false}'],
    ["no answer", 502, ""],
  ])("signing out fails on %s", async (_, status, body) => {
    answer(status, body);
    await expect(signOutOfCloud()).rejects.toThrow(SIGNOUT_FAILED);
  });
});
