import { describe, expect, it } from "vitest";
import { connectionPhase, readConnectionState } from "./connectionRules";

describe("local connection rules", () => {
  it.each([
    [{}, "worker", "not-installed"],
    [{ installed: true }, "worker", "stopped"],
    [{ installed: true, running: true, mode: "worker" }, "worker", "running"],
    [{ installed: true, running: true }, "dsh", "running"],
    [{ installed: true, running: true, mode: "opencode" }, "worker", "other-mode"],
    [{ installed: "yes", running: true, mode: "worker" }, "worker", "not-installed"],
  ] as const)("%j on the %s page is %s", (body, mode, phase) => {
    expect(connectionPhase(readConnectionState(body), mode)).toBe(phase);
  });

  it("reads missing texts as empty", () => {
    expect(readConnectionState({ installed: true, address: 5, directory: "/w", error: "" })).toEqual({
      installed: true,
      running: false,
      mode: undefined,
      address: "",
      directory: "/w",
      error: undefined,
    });
  });
});
