import { afterEach, describe, expect, it } from "vitest";
import { stopDictation, TRANSCRIBE_FAILED } from "./dictationCommands";

afterEach(() => {
  delete window.__BRIMLY__;
});

const answering = (answer: unknown) => {
  window.__BRIMLY__ = { core: { invoke: async () => answer } };
};

describe("the answer of stop_dictation", () => {
  it.each([
    ["text", " hello there ", " hello there "],
    ["empty text", "", ""],
  ])("%s is the transcript", async (_, answer, transcript) => {
    answering(answer);
    expect(await stopDictation()).toBe(transcript);
  });

  it.each([
    ["null", null],
    ["an object", { text: "hello" }],
    ["a number", 42],
    ["a list", ["hello"]],
  ])("%s is a failure", async (_, answer) => {
    answering(answer);
    await expect(stopDictation()).rejects.toThrow(TRANSCRIBE_FAILED);
  });
});
