import { describe, expect, it } from "vitest";
import { keepIfSame, sameValue } from "./sameValue";

describe("sameValue", () => {
  const cases: [string, unknown, unknown, boolean][] = [
    ["equal nested data", { a: [1, { b: "x" }], c: null }, { c: null, a: [1, { b: "x" }] }, true],
    ["a changed leaf", { a: [1, { b: "x" }] }, { a: [1, { b: "y" }] }, false],
    ["an extra key", { a: 1 }, { a: 1, b: undefined }, false],
    ["a list against an object", [1], { 0: 1 }, false],
    ["lists of other lengths", [1, 2], [1], false],
    ["null against an object", null, {}, false],
    ["numbers", 3, 3, true],
  ];
  it.each(cases)("%s", (_, a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
    expect(sameValue(b, a)).toBe(same);
  });

  it("keeps the earlier value when nothing changed", () => {
    const before = { sessions: [{ id: "a" }] };
    expect(keepIfSame(before, { sessions: [{ id: "a" }] })).toBe(before);
    const next = { sessions: [{ id: "b" }] };
    expect(keepIfSame(before, next)).toBe(next);
  });
});
