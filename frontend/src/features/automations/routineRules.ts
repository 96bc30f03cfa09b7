import type { RoutineFields, Schedule } from "../../api/automations";

/** The fields of `after` that differ from `before`, for a PATCH that sends only the changes. */
export function changedFields(before: RoutineFields, after: RoutineFields): Partial<RoutineFields> {
  const changed: Partial<RoutineFields> = {};
  if (before.title !== after.title) changed.title = after.title;
  if (before.prompt !== after.prompt) changed.prompt = after.prompt;
  if (before.enabled !== after.enabled) changed.enabled = after.enabled;
  if (JSON.stringify(scheduleFields(before.schedule)) !== JSON.stringify(scheduleFields(after.schedule))) changed.schedule = after.schedule;
  return changed;
}

// Only the parts a schedule uses count: an hourly routine has no time, a daily one no weekday.
function scheduleFields(schedule: Schedule): Partial<Schedule> {
  if (schedule.every === "hour") return { every: "hour" };
  if (schedule.every === "day") return { every: "day", time: schedule.time };
  return schedule;
}

export type RoutineProblem = "title" | "prompt" | "time" | null;

export function routineProblem(fields: RoutineFields): RoutineProblem {
  if (!fields.title.trim()) return "title";
  if (!fields.prompt.trim()) return "prompt";
  if (fields.schedule.every !== "hour" && !/^([01]\d|2[0-3]):[0-5]\d$/.test(fields.schedule.time)) return "time";
  return null;
}

// Runs the page opened to watch: finalised when their session's turn is done.
const watched = new Map<string, { routineId: string; runId: string }>();

export function watchRun(sessionId: string, routineId: string, runId: string): void {
  watched.set(sessionId, { routineId, runId });
}

/** The run the page watches in this session, taken off the watch list; undefined when none. */
export function takeWatchedRun(sessionId: string | undefined): { routineId: string; runId: string } | undefined {
  if (!sessionId) return undefined;
  const run = watched.get(sessionId);
  watched.delete(sessionId);
  return run;
}
