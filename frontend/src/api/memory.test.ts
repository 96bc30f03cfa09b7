import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { deleteAllMemory, deleteMemory, getMemory, getMemorySettings, putMemorySettings, updateMemory } from "./memory";

afterEach(stopRecordingFetch);

const M = `${TEST_BASE}/v1/machines/m-1/p`;

describe("memory requests", () => {
  it.each([
    ["an edit, local, id as it is", () => updateMemory("7", "new text"), "PATCH", `${TEST_BASE}/v1/memory/7`, { content: "new text" }],
    ["one deletion, local", () => deleteMemory("a b"), "DELETE", `${TEST_BASE}/v1/memory/a b`, undefined],
    ["every entry, local", () => deleteAllMemory(), "DELETE", `${TEST_BASE}/v1/memory`, undefined],
    ["the settings, local", () => putMemorySettings({ enabled: false, auto_save: true }), "PUT", `${TEST_BASE}/v1/memory/settings`, { enabled: false, auto_save: true }],
    ["the list, on the machine", () => getMemory("m-1"), "GET", `${M}/v1/memory`, undefined],
    ["the settings, on the machine", () => getMemorySettings("m-1"), "GET", `${M}/v1/memory/settings`, undefined],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch([{ body: { memory: [] } }]);
    await call();
    expect(sent.map(({ url, method, body }) => ({ url, method, body }))).toEqual([{ url, method, body }]);
  });

  it("reads entries with numeric or text ids and skips those without one", async () => {
    recordFetch([{ body: { memory: [{ id: 3, content: "a" }, { id: "x", summary: "b" }, { content: "no id" }, "junk"] } }]);
    expect(await getMemory()).toEqual([
      { id: "3", content: "a", created_at: undefined },
      { id: "x", content: "b", created_at: undefined },
    ]);
  });

  it("fills missing memory settings with the defaults", async () => {
    recordFetch([{ body: { enabled: false } }]);
    expect(await getMemorySettings()).toEqual({ enabled: false, auto_save: true });
  });
});
