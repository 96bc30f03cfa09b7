import { describe, expect, it } from "vitest";
import { readSettings } from "../../api/settings";
import { modelRows } from "./modelRows";

describe("model rows", () => {
  it("joins labels, configuration and context windows, and leaves unknown values out", () => {
    const settings = readSettings({
      models: ["a", "b"],
      model: "b",
      model_labels: { a: "Model A", b: "" },
      model_config: { a: { context_size: 4096, thinking: true }, b: { context_size: -1, thinking: "high" } },
      model_context_windows: { a: 8192, b: "big" },
    });
    expect(modelRows(settings)).toEqual([
      { id: "a", label: "Model A", current: false, contextSize: 4096, contextWindow: 8192, thinking: true },
      { id: "b", label: "b", current: true, contextSize: undefined, contextWindow: undefined, thinking: "high" },
    ]);
  });
});
