import { describe, expect, it } from "vitest";
import { providerMark } from "./providerMarks";

describe("provider marks", () => {
  it.each([
    ["qwen3:8b", "Qwen"],
    ["llama3.2:3b", "Meta"],
    ["deepseek-r1:7b", "DeepSeek"],
    ["ollama:qwen3:8b", "Qwen"],
    ["brimly:deepseek-v3", "DeepSeek"],
    ["mystery-model", undefined],
  ])("%s", (model, name) => {
    expect(providerMark(model)?.name).toBe(name);
  });
});
