import { describe, expect, it } from "vitest";
import { libraryButton, readHubFiles, readHubModels, readLibrary } from "./libraryRules";

describe("model library rules", () => {
  it.each([
    ["available", "download"],
    ["paused", "resume"],
    ["downloading", "pause"],
    ["ready", "activate"],
    ["active", null],
  ])("a %s model offers %s", (status, button) => {
    expect(libraryButton(status)).toBe(button);
  });

  it("keeps only models it can act on and bounds their progress", () => {
    const models = readLibrary({
      models: [{ id: "a", status: "downloading", progress: 140 }, { name: "no id" }, "x", { id: "", status: "ready" }, { id: "b", name: "B" }],
    });
    expect(models).toEqual([
      { id: "a", name: "a", status: "downloading", progress: 100 },
      { id: "b", name: "B", status: "available", progress: undefined },
    ]);
    expect(readLibrary({ models: "nope" })).toEqual([]);
  });

  it("reads hub results and files in their text or object forms", () => {
    expect(readHubModels(["org/one", { id: "org/two", downloads: 5 }, { repo: "org/three" }, {}, 7])).toEqual([
      { repo: "org/one", downloads: undefined },
      { repo: "org/two", downloads: 5 },
      { repo: "org/three", downloads: undefined },
    ]);
    expect(readHubFiles(["a.gguf", { filename: "b.gguf", size: 10 }, { path: "c.gguf" }, { size: 3 }])).toEqual([
      { filename: "a.gguf", size: undefined },
      { filename: "b.gguf", size: 10 },
      { filename: "c.gguf", size: undefined },
    ]);
  });
});
