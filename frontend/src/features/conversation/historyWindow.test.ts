import { describe, expect, it } from "vitest";
import type { Entry } from "./entries";
import { WINDOW_CHARS, WINDOW_ROWS, windowStart } from "./historyWindow";

const answer = (id: number, length: number): Entry => ({ kind: "assistant", id, text: "x".repeat(length), reasoning: "" });
const rows = (count: number, length: number) => Array.from({ length: count }, (_, i) => answer(i + 1, length));

describe("windowStart", () => {
  const cases: [string, Entry[], number][] = [
    ["a short history is drawn whole", rows(5, 100), 0],
    ["many short rows stop at the row limit", rows(5000, 100), 5000 - WINDOW_ROWS],
    ["long rows stop at the text budget", rows(1000, 10_000), 1000 - Math.floor(WINDOW_CHARS / 10_000)],
    ["one row longer than the budget is still drawn", rows(10, WINDOW_CHARS * 2), 9],
    ["an empty history", [], 0],
  ];
  it.each(cases)("%s", (_, entries, start) => {
    expect(windowStart(entries)).toBe(start);
  });

  it("draws the rows before the ones shown when the user scrolls back", () => {
    expect(windowStart(rows(5000, 100), 4000)).toBe(4000 - WINDOW_ROWS);
    expect(windowStart(rows(5000, 100), 30)).toBe(0);
  });
});
