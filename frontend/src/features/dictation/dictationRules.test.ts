import { describe, expect, it } from "vitest";
import {
  appendTranscript,
  errorMessage,
  formatElapsed,
  formatMiB,
  isUsable,
  progressPercent,
  pushLevel,
  readProgress,
  readStatus,
} from "./dictationRules";

const ready = { supported: true, model_verified: true, test_passed: true, recording: false };

describe("transcript into the composer", () => {
  it.each([
    ["Send the report  ", "  to Dana  ", "Send the report to Dana"],
    ["", "  hello there ", "hello there"],
    ["   ", "hi", "hi"],
    ["Keep this", "   ", "Keep this"],
    ["Line one\n", "line two", "Line one line two"],
  ])("%j + %j", (text, transcript, joined) => {
    expect(appendTranscript(text, transcript)).toBe(joined);
  });
});

describe("level meter", () => {
  it("skips null answers and keeps the last 14 readings", () => {
    let levels: number[] = [];
    levels = pushLevel(levels, null);
    levels = pushLevel(levels, "0.4");
    expect(levels).toEqual([]);
    for (let i = 1; i <= 20; i++) levels = pushLevel(levels, i / 100);
    expect(levels).toHaveLength(14);
    expect(levels[0]).toBe(0.07);
    expect(levels.at(-1)).toBe(0.2);
  });
});

describe("status", () => {
  it.each([
    [ready, true],
    [{ ...ready, test_passed: false }, false],
    [{ ...ready, supported: false }, false],
    [{ ...ready, model_verified: "yes" }, false],
    [null, false],
  ])("%j usable: %s", (answer, usable) => {
    expect(isUsable(readStatus(answer))).toBe(usable);
  });

  it.each([
    [147964211, "141 MiB"],
    [0, "0 MiB"],
    [undefined, "0 MiB"],
    [524288, "1 MiB"],
  ])("%s bytes show as %s", (bytes, shown) => {
    expect(formatMiB(bytes)).toBe(shown);
  });
});

describe("download progress", () => {
  const status = readStatus({ ...ready, model_bytes: 1000 });
  it.each([
    [{ downloaded_bytes: 250, total_bytes: 500 }, status, 50],
    [{ downloaded_bytes: 250 }, status, 25],
    [{ downloaded_bytes: 250, total_bytes: 0 }, status, 25],
    [{ downloaded_bytes: 3 }, readStatus(ready), 100],
    [{ downloaded_bytes: 700, total_bytes: 500 }, status, 100],
    [{ downloaded_bytes: 1, total_bytes: 3 }, status, 33],
  ])("%j gives %s %", (payload, known, percent) => {
    const progress = readProgress(payload);
    expect(progress).not.toBeNull();
    expect(progressPercent(progress!, known)).toBe(percent);
  });

  it("ignores payloads without a byte count", () => {
    expect(readProgress({ total_bytes: 5 })).toBeNull();
    expect(readProgress(null)).toBeNull();
  });
});

describe("texts", () => {
  it.each([
    [0, "0:00"],
    [9_999, "0:09"],
    [61_000, "1:01"],
    [600_250, "10:00"],
  ])("%s ms shows %s", (ms, shown) => {
    expect(formatElapsed(ms)).toBe(shown);
  });

  it("uses the error's message or the fallback", () => {
    expect(errorMessage(new Error("Mic busy"), "x")).toBe("Mic busy");
    expect(errorMessage("Voice model download canceled.", "x")).toBe("Voice model download canceled.");
    expect(errorMessage(new Error(""), "fallback")).toBe("fallback");
    expect(errorMessage(undefined, "fallback")).toBe("fallback");
  });
});
