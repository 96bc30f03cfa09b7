import { describe, expect, it } from "vitest";
import { wholeNumber } from "./contextRules";

describe("whole numbers typed by the user", () => {
  it.each([
    ["12", 12],
    [" 7 ", 7],
    ["1", 1],
    ["100", 100],
    ["0", null],
    ["101", null],
    ["2.5", null],
    ["-3", null],
    ["", null],
    ["1e2", null],
  ])("%j reads as %j within 1 to 100", (text, expected) => {
    expect(wholeNumber(text, 1, 100)).toBe(expected);
  });
});
