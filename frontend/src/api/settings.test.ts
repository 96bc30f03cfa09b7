import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import { readSettings, setCompaction, setContextBar, setHideReasoning, setPdfLimits, setScratchBase } from "./settings";

afterEach(stopRecordingFetch);

const M = `${TEST_BASE}/v1/machines/m-1/p`;

describe("settings changes", () => {
  it.each([
    ["PDF limits on the machine", () => setPdfLimits({ pdf_max_pages: 5, pdf_max_mb: 2 }, "m-1"), `${M}/v1/settings/pdf`, { pdf_max_pages: 5, pdf_max_mb: 2 }],
    ["compaction on the machine", () => setCompaction({ enabled: false, threshold: 70 }, "m-1"), `${M}/v1/settings/compaction`, { enabled: false, threshold: 70 }],
    ["PDF limits here", () => setPdfLimits({ pdf_max_pages: 5, pdf_max_mb: 2 }), `${TEST_BASE}/v1/settings/pdf`, { pdf_max_pages: 5, pdf_max_mb: 2 }],
    ["the context bar, always local", () => setContextBar(true), `${TEST_BASE}/v1/settings/context-bar`, { context_bar: true }],
    ["hiding reasoning, always local", () => setHideReasoning(false), `${TEST_BASE}/v1/settings/hide-reasoning`, { hide_reasoning_running: false }],
    ["the scratch folder, always local", () => setScratchBase("/tmp/x"), `${TEST_BASE}/v1/settings/scratch-base`, { path: "/tmp/x" }],
  ])("%s", async (_name, call, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent).toEqual([{ url, method: "POST", body, contentType: "application/json" }]);
  });

  it("hands back a refusal for the view to show", async () => {
    recordFetch([{ status: 400, body: { ok: false, error: "pdf limits out of range" } }]);
    await expect(setPdfLimits({ pdf_max_pages: 0, pdf_max_mb: 1 })).resolves.toEqual({ ok: false, error: "pdf limits out of range" });
  });
});

describe("reading the settings", () => {
  it("keeps the compaction settings and falls back to the defaults for missing parts", () => {
    expect(readSettings({ compaction: { enabled: false } }).compaction).toEqual({ enabled: false, threshold: 80 });
    expect(readSettings({ compaction: "on" }).compaction).toEqual({ enabled: true, threshold: 80 });
    expect(readSettings({ scratch_base: "/w" }).scratch_base).toBe("/w");
  });

  it("leaves out model entries of the wrong shape instead of handing them to the views", () => {
    const settings = readSettings({
      model_labels: { a: "Model A", b: { name: "B" }, c: 7, d: null },
      model_config: { a: { context_size: 4096, thinking: true }, b: "big", c: { context_size: "huge" } },
      model_context_windows: { a: 8192, b: "8k", c: Number.NaN },
    });
    expect(settings.model_labels).toEqual({ a: "Model A" });
    expect(settings.model_config).toEqual({ a: { context_size: 4096, thinking: true }, c: { context_size: undefined, thinking: undefined } });
    expect(settings.model_context_windows).toEqual({ a: 8192 });
    expect(readSettings({ model_labels: ["a"] }).model_labels).toEqual({});
  });
});
