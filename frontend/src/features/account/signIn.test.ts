import { describe, expect, it, vi } from "vitest";
import { SIGNIN_FAILED } from "../../api/cloudAccount";
import {
  authenticateCode,
  INVALID_RESPONSE,
  nativeHandshake,
  SignInCancelled,
  signInErrorText,
  statusPollDelay,
  usesNativeHandshake,
  waitForSignedIn,
  type HandshakeSteps,
} from "./signIn";

function steps(overrides: Partial<HandshakeSteps> = {}) {
  return {
    start: vi.fn(async () => ({ state: "st-1", authorize_url: "https://id.example/authorize?x=1" })),
    authenticate: vi.fn(async () => ({ ok: true, code: "c0de" })),
    complete: vi.fn(async () => ({})),
    cancel: vi.fn(async () => ({})),
    ...overrides,
  };
}

describe("which path signs in", () => {
  it.each([
    ["google", { desktop: true, platform: "macos", nativeApple: false }, true],
    ["apple", { desktop: true, platform: "macos", nativeApple: true }, true],
    ["apple", { desktop: true, platform: "macos", nativeApple: "true" }, false],
    ["google", { desktop: true, platform: "linux", nativeApple: false }, true],
    ["", { desktop: true, platform: "linux", nativeApple: false }, true],
    ["apple", { desktop: true, platform: "linux", nativeApple: true }, false],
    ["google", { desktop: true, platform: "windows", nativeApple: false }, false],
    ["google", { desktop: false, platform: "linux", nativeApple: false }, false],
    ["google", { desktop: false, platform: "macos", nativeApple: true }, false],
  ])("%s in %j: native %s", (provider, env, native) => {
    expect(usesNativeHandshake(provider, env)).toBe(native);
  });
});

describe("native handshake", () => {
  it("passes the web operation with the address and completes with the code", async () => {
    const s = steps();
    await nativeHandshake("google", s);
    expect(s.authenticate).toHaveBeenCalledWith({ operation: "web", state: "st-1", url: "https://id.example/authorize?x=1" });
    expect(s.complete).toHaveBeenCalledWith("st-1", "c0de");
    expect(s.cancel).not.toHaveBeenCalled();
  });

  it("asks Apple without an address", async () => {
    const s = steps();
    await nativeHandshake("apple", s);
    expect(s.authenticate).toHaveBeenCalledWith({ operation: "apple", state: "st-1", url: null });
  });

  it("refuses a start answer without text state and address, and cancels nothing", async () => {
    const s = steps({ start: vi.fn(async () => ({ state: 5, authorize_url: "x" })) });
    await expect(nativeHandshake("google", s)).rejects.toThrow(INVALID_RESPONSE);
    expect(s.cancel).not.toHaveBeenCalled();
  });

  it.each([
    ["a code of 8193 characters", { ok: true, code: "x".repeat(8193) }],
    ["an empty code", { ok: true, code: "" }],
    ["ok false", { ok: false, code: "abc" }],
    ["no object", "abc"],
  ])("%s is cancelled on the agent server and reported", async (_, answer) => {
    const s = steps({ authenticate: vi.fn(async () => answer) });
    await expect(nativeHandshake("google", s)).rejects.toThrow(SIGNIN_FAILED);
    expect(s.cancel).toHaveBeenCalledWith("st-1");
    expect(s.complete).not.toHaveBeenCalled();
  });

  it("ends silently on a cancellation, and reports other failures with the fixed text", async () => {
    const cancelled = steps({ authenticate: vi.fn(async () => Promise.reject("cancelled")) });
    const error = await nativeHandshake("google", cancelled).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SignInCancelled);
    expect(signInErrorText(error)).toBeNull();
    expect(cancelled.cancel).toHaveBeenCalledWith("st-1");

    const failing = steps({
      complete: vi.fn(async () => Promise.reject(new Error("boom"))),
      cancel: vi.fn(async () => Promise.reject(new Error("x"))),
    });
    await expect(nativeHandshake("google", failing)).rejects.toThrow(SIGNIN_FAILED);
  });

  it("accepts a code of exactly 8192 characters", () => {
    expect(authenticateCode({ ok: true, code: "y".repeat(8192) })).toHaveLength(8192);
  });
});

describe("status reads after sign-in", () => {
  it("waits 500 ms for the first 40 reads, then 2 s, and stops at 90 reads", async () => {
    const waits: number[] = [];
    const read = vi.fn(async () => ({ signed_in: false }));
    expect(await waitForSignedIn(read, async (ms) => void waits.push(ms))).toBeNull();
    expect(read).toHaveBeenCalledTimes(90);
    expect(waits.slice(0, 41).every((ms) => ms === 500)).toBe(true);
    expect(waits.slice(41).every((ms) => ms === 2000)).toBe(true);
    expect(statusPollDelay(0)).toBe(500);
  });

  it("ends at the first signed-in status and rides over failed reads", async () => {
    const answers = [Promise.reject(new Error("down")), Promise.resolve({ signed_in: false }), Promise.resolve({ signed_in: true })];
    void answers[0]?.catch(() => undefined);
    const read = vi.fn(() => answers.shift()!);
    expect(await waitForSignedIn(read, async () => undefined)).toEqual({ signed_in: true });
    expect(read).toHaveBeenCalledTimes(3);
  });
});
