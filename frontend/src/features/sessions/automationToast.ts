import { text, type JsonObject } from "../../api/json";

export const TOAST_MS = 5000;

export interface AutomationRun {
  title: string | null;
  sessionId: string | null;
  workspace: string | null;
  agent: string;
  at: number;
}

/** The run an "automation_run_started" event announces; other events announce nothing. */
export function automationRun(type: string, data: JsonObject, now: number): AutomationRun | null {
  if (type !== "automation_run_started") return null;
  return {
    title: text(data.task_title) || null,
    sessionId: text(data.session_id) || null,
    workspace: text(data.workspace) || null,
    agent: text(data.agent) || "helpjob",
    at: now,
  };
}
