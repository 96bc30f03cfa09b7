import { describe, expect, it } from "vitest";
import { readStudioState } from "../../api/studio";
import { studioActions, studioErrorCode, studioErrorKey, studioStatusKey, studioStatusShown } from "./studioRules";

describe("studio state", () => {
  it.each([
    [null, "studio.checking", { start: false, open: false, stop: false, install: false }],
    [{ installed: true }, "studio.notRunning", { start: true, open: false, stop: false, install: false }],
    [{ installed: true, running: true }, "studio.starting", { start: false, open: false, stop: true, install: false }],
    [{ installed: true, running: true, ready: true }, "studio.ready", { start: false, open: true, stop: true, install: false }],
    [{ installed: false }, "studio.notRunning", { start: true, open: false, stop: false, install: true }],
  ])("%j shows %s", (body, status, actions) => {
    const state = body === null ? null : readStudioState(body);
    expect(studioStatusKey(state)).toBe(status);
    expect(studioActions(state)).toEqual(actions);
  });

  it.each([
    [{ installed: true, running: true, ready: true }, false, true],
    [{ installed: true, running: true, ready: true }, true, false],
    [{ installed: true, running: true }, true, true],
    [{ installed: true, error: "studio_stopped" }, true, true],
    [null, true, false],
  ])("%j, failing %s, shows its status: %s", (body, failing, shown) => {
    expect(studioStatusShown(body === null ? null : readStudioState(body), failing)).toBe(shown);
  });

  it("keeps only a text error code", () => {
    expect(readStudioState({ error: "studio_timeout" }).error).toBe("studio_timeout");
    expect(readStudioState({ error: "" }).error).toBeNull();
    expect(readStudioState({ error: 5 }).error).toBeNull();
  });
});

describe("studio errors", () => {
  it.each([
    ["studio_timeout", "studio.errors.studio_timeout"],
    ["studio_capability", "studio.errors.studio_capability"],
    ["Internal Server Error", "studio.errors.studio_unavailable"],
    ["", "studio.errors.studio_unavailable"],
  ])("%j reads as %s", (code, key) => {
    expect(studioErrorKey(code)).toBe(key);
  });

  it("takes the failure's message as the code", () => {
    expect(studioErrorCode(new Error("studio_not_ready"))).toBe("studio_not_ready");
    expect(studioErrorCode(new Error(""))).toBe("studio_unavailable");
    expect(studioErrorCode("x")).toBe("studio_unavailable");
  });
});
