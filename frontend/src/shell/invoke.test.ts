import { afterEach, describe, expect, it, vi } from "vitest";
import { DESKTOP_ONLY_MESSAGE, invokeOptional, invokeRequired } from "./invoke";
import { versionLabel } from "./commands";

afterEach(() => {
  delete window.__BRIMLY__;
});

function installInvoke(impl: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(impl);
  window.__BRIMLY__ = { core: { invoke } };
  return invoke;
}

describe("command wrappers without the page API", () => {
  it("optional answers null and required rejects with the desktop-only message", async () => {
    await expect(invokeOptional("app_version")).resolves.toBeNull();
    await expect(invokeRequired("start_dictation")).rejects.toThrow(DESKTOP_ONLY_MESSAGE);
  });

  it("treats a page API object without core invocation as absent", async () => {
    window.__BRIMLY__ = { core: {} };
    await expect(invokeOptional("get_autostart")).resolves.toBeNull();
    await expect(invokeRequired("stop_dictation")).rejects.toThrow("This feature is available in the desktop app.");
  });
});

describe("command wrappers in the desktop shell", () => {
  it("passes the command name and arguments through", async () => {
    const invoke = installInvoke(async () => true);
    await expect(invokeOptional("set_keep_awake", { enabled: true })).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith("set_keep_awake", { enabled: true });
  });

  it("optional turns a rejection into null, required passes the rejection text unchanged", async () => {
    installInvoke(async () => {
      throw "The local voice model is not installed yet.";
    });
    await expect(invokeOptional("get_dictation_status")).resolves.toBeNull();
    await expect(invokeRequired("start_dictation")).rejects.toBe("The local voice model is not installed yet.");
  });
});

describe("version label", () => {
  it.each([
    ["1.0.6", "1.0.6"],
    ["12.34.56", "12.34.56"],
    ["1.0.6-beta.1", "1.0.0"],
    ["1.0.6+build", "1.0.0"],
    ["v1.0.6", "1.0.0"],
    ["1.0", "1.0.0"],
    [null, "1.0.0"],
    [106, "1.0.0"],
  ])("%j shows %s", (answer, shown) => {
    expect(versionLabel(answer)).toBe(shown);
  });
});
