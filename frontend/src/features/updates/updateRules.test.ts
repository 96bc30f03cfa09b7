import { afterEach, describe, expect, it, vi } from "vitest";
import { checkForUpdate, releaseFromAnswer, releaseFromEvent, updateErrorKey } from "./updateRules";

afterEach(() => {
  delete window.__BRIMLY__;
});

describe("releases", () => {
  it.each([
    [{ version: "2.0.1", notes: "Faster" }, { version: "2.0.1", notes: "Faster" }],
    [{ version: "2.0.1" }, { version: "2.0.1", notes: "" }],
    [null, null],
    ["2.0.1", null],
    [{ notes: "x" }, null],
  ])("answer %j reads as %j", (answer, release) => {
    expect(releaseFromAnswer(answer)).toEqual(release);
  });

  it.each([
    [{ version: "2.1.0", notes: "" }, true],
    [{ version: "2.0", notes: "x" }, false],
    [{ version: "2.0.0-beta", notes: "x" }, false],
    [{ version: "2.1.0" }, false],
    [undefined, false],
  ])("announced %j is offered: %s", (detail, offered) => {
    expect(releaseFromEvent(detail) !== null).toBe(offered);
  });
});

describe("check errors", () => {
  it.each([
    ["UPDATE_NETWORK: could not reach", "updates.errorNetwork"],
    ["failed (UPDATE_SERVICE 503)", "updates.errorService"],
    ["something else", "updates.errorOther"],
  ])("%s gives %s", (text, key) => {
    expect(updateErrorKey(new Error(text))).toBe(key);
    expect(updateErrorKey(text)).toBe(key);
  });
});

describe("shared check", () => {
  it("two checks started together make one call, and a later check calls again", async () => {
    let finish: (value: unknown) => void = () => undefined;
    const invoke = vi.fn(() => new Promise((resolve) => (finish = resolve)));
    window.__BRIMLY__ = { core: { invoke } };
    const first = checkForUpdate();
    const second = checkForUpdate();
    expect(invoke).toHaveBeenCalledTimes(1);
    finish({ version: "3.0.0", notes: "n" });
    expect(await first).toEqual({ version: "3.0.0", notes: "n" });
    expect(await second).toEqual({ version: "3.0.0", notes: "n" });
    invoke.mockImplementationOnce(() => Promise.reject(new Error("UPDATE_NETWORK")));
    await expect(checkForUpdate()).rejects.toThrow("UPDATE_NETWORK");
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});
