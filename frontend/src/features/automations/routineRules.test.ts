import { describe, expect, it } from "vitest";
import type { RoutineFields } from "../../api/automations";
import { changedFields, routineProblem, takeWatchedRun, watchRun } from "./routineRules";

const base: RoutineFields = { title: "Brief", prompt: "Write it", enabled: true, schedule: { every: "day", time: "09:00", weekday: 1 } };

describe("changed routine fields", () => {
  it.each([
    ["nothing", {}, {}],
    ["the title", { title: "New" }, { title: "New" }],
    ["the time of a daily routine", { schedule: { every: "day", time: "10:00", weekday: 1 } }, { schedule: { every: "day", time: "10:00", weekday: 1 } }],
    ["only the unused weekday of a daily routine", { schedule: { every: "day", time: "09:00", weekday: 4 } }, {}],
    ["the weekday of a weekly routine", { schedule: { every: "week", time: "09:00", weekday: 4 } }, { schedule: { every: "week", time: "09:00", weekday: 4 } }],
    ["enabled and prompt", { enabled: false, prompt: "Other" }, { enabled: false, prompt: "Other" }],
  ] as Array<[string, Partial<RoutineFields>, Partial<RoutineFields>]>)("%s", (_name, change, expected) => {
    expect(changedFields(base, { ...base, ...change })).toEqual(expected);
  });
});

describe("routine problems", () => {
  it.each([
    [{}, null],
    [{ title: "  " }, "title"],
    [{ prompt: "" }, "prompt"],
    [{ schedule: { every: "day", time: "24:00", weekday: 1 } }, "time"],
    [{ schedule: { every: "hour", time: "", weekday: 1 } }, null],
  ] as Array<[Partial<RoutineFields>, string | null]>)("%j gives %j", (change, problem) => {
    expect(routineProblem({ ...base, ...change })).toBe(problem);
  });
});

describe("watched runs", () => {
  it("hands a watched run back once, for its own session only", () => {
    watchRun("s1", "r1", "run-1");
    expect(takeWatchedRun("s2")).toBeUndefined();
    expect(takeWatchedRun("s1")).toEqual({ routineId: "r1", runId: "run-1" });
    expect(takeWatchedRun("s1")).toBeUndefined();
  });
});
