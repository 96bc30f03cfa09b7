import { afterEach, describe, expect, it, vi } from "vitest";

// Desktop mode is fixed when the page's modules load, so the reports are loaded after the shell.
async function desktopReports() {
  window.__BRIMLY__ = { core: { invoke: async () => null } };
  localStorage.setItem("brimly.usage.preference.v1", "yes");
  vi.resetModules();
  return import("./usageReports");
}

afterEach(() => {
  delete window.__BRIMLY__;
  localStorage.clear();
});

const names = (events: readonly object[]) => events.map((e) => Object.fromEntries(Object.entries(e).filter(([k]) => k !== "id" && k !== "at")));

describe("the usage events of a session's socket", () => {
  it("a turn's start, its error and its end with the outcome it settled", async () => {
    const { recordTurnUsage, usageReporter } = await desktopReports();
    recordTurnUsage({ type: "turn_start", data: {} }, undefined);
    recordTurnUsage({ type: "assistant_delta", data: { text: "Hi" } }, undefined);
    recordTurnUsage({ type: "error", data: { error: "no credits", error_code: "credits_required" } }, "failed");
    recordTurnUsage({ type: "turn_done", data: {} }, "failed");
    // A turn that settled nothing (no answer, interruption or error) reports no outcome.
    recordTurnUsage({ type: "turn_done", data: {} }, undefined);
    expect(names(usageReporter().queued())).toEqual([
      { name: "task_start" },
      { name: "error", feature: "task", error_code: "insufficient_credits" },
      { name: "task_done", outcome: "failed" },
    ]);
  });

  it("outside the desktop app nothing is recorded", async () => {
    vi.resetModules();
    const { recordTurnUsage, recordScreenView, usageReporter } = await import("./usageReports");
    localStorage.setItem("brimly.usage.preference.v1", "yes");
    recordTurnUsage({ type: "turn_start", data: {} }, undefined);
    recordScreenView("#/inbox");
    expect(usageReporter().queued()).toEqual([]);
  });
});
