import { describe, expect, it } from "vitest";
import { automationRun } from "./automationToast";

describe("automation run announcements", () => {
  it("reads the run and defaults the agent kind", () => {
    expect(automationRun("automation_run_started", { task_title: "Inbox sweep", session_id: "s1", workspace: "/w" }, 7)).toEqual({
      title: "Inbox sweep",
      sessionId: "s1",
      workspace: "/w",
      agent: "helpjob",
      at: 7,
    });
  });

  it("ignores every other event and keeps an untitled run untitled", () => {
    expect(automationRun("automation_run_finished", { task_title: "x" }, 0)).toBeNull();
    expect(automationRun("automation_run_started", { agent: "code" }, 0)).toMatchObject({ title: null, sessionId: null, agent: "code" });
  });
});
