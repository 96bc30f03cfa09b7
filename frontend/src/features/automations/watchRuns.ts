import { finalizeRun } from "../../api/automations";
import { sendWindowEvent, WINDOW_EVENTS } from "../../shell/events";
import { takeWatchedRun } from "./routineRules";

/** Finalises the routine run the page opened this session to watch, once its turn is done. */
export function finishWatchedRun(sessionId: string | undefined): void {
  const run = takeWatchedRun(sessionId);
  if (!run) return;
  void finalizeRun(run.routineId, run.runId)
    .catch(() => undefined)
    .then(() => sendWindowEvent(WINDOW_EVENTS.automationsChanged));
}
