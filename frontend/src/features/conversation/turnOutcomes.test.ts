import { beforeEach, describe, expect, it } from "vitest";
import { clearTurnOutcomesForTesting, MAX_REMEMBERED_SESSIONS, outcomeOfEvent, recordTurnOutcome, turnOutcome } from "./turnOutcomes";

beforeEach(clearTurnOutcomesForTesting);

describe("turn outcomes", () => {
  it.each([
    ["assistant_message", "success"],
    ["interrupted", "cancelled"],
    ["error", "failed"],
    ["tool_finished", undefined],
  ])("%s settles %s", (type, outcome) => {
    expect(outcomeOfEvent(type)).toBe(outcome);
  });

  it("forgets the session updated longest ago beyond the limit", () => {
    for (let i = 0; i < MAX_REMEMBERED_SESSIONS; i++) recordTurnOutcome(`s${i}`, "success");
    recordTurnOutcome("s0", "failed");
    recordTurnOutcome("new", "cancelled");
    expect(turnOutcome("s1")).toBeUndefined();
    expect(turnOutcome("s0")).toBe("failed");
    expect(turnOutcome("new")).toBe("cancelled");
  });
});
