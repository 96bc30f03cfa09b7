import { describe, expect, it } from "vitest";
import { EVENT_NAMES, makeEvent, modelProperties, turnErrorCode, type EventName, type EventProperties } from "./usageEvents";

// Every event as the page records it, with exactly the properties it carries.
const RECORDED: { [N in EventName]: EventProperties[N] } = {
  app_open: {},
  app_active: { active_seconds: 15 },
  screen_view: { feature: "connections" },
  model_select: { model_source: "online", model_family: "anthropic" },
  task_start: {},
  task_done: { outcome: "cancelled" },
  file_import: {},
  file_open: {},
  pair_start: {},
  pair_done: { outcome: "success" },
  error: { feature: "task", error_code: "insufficient_credits" },
  update_check: { outcome: "failed" },
};

describe("the twelve usage events", () => {
  it("the table names every event", () => {
    expect(Object.keys(RECORDED).sort()).toEqual([...EVENT_NAMES].sort());
  });

  it.each(Object.entries(RECORDED))("%s is queued with its properties and nothing else", (name, properties) => {
    const event = makeEvent(name, properties, "id-1", new Date(0));
    expect(event).toEqual({ id: "id-1", name, at: "1970-01-01T00:00:00.000Z", ...properties });
  });
});

describe("what a model choice reports", () => {
  it.each([
    ["qwen3:8b", false, { model_source: "local", model_family: "qwen" }],
    ["ollama:llama3.2:3b", false, { model_source: "local", model_family: "meta" }],
    ["deepseek-r1:7b", true, { model_source: "remote", model_family: "deepseek" }],
    ["brimly:claude-sonnet-4", false, { model_source: "online", model_family: "anthropic" }],
    ["brimly:gpt-5", true, { model_source: "online", model_family: "openai" }],
    ["mistralai/Mixtral-8x7B", false, { model_source: "local", model_family: "mistral" }],
    ["granite3.1-dense:8b", false, { model_source: "local", model_family: "ibm" }],
    ["phi4:14b", false, { model_source: "local", model_family: "other" }],
  ])("%s (on a machine: %s)", (model, onMachine, expected) => {
    expect(modelProperties(model, onMachine)).toEqual(expected);
  });
});

describe("the error code a turn's error reports", () => {
  it.each([
    ["service_busy", "busy"],
    ["task_running", "busy"],
    ["credits_required", "insufficient_credits"],
    ["sign_in_required", "auth"],
    ["connection_lost", "offline"],
    ["model_unavailable", "unavailable"],
    ["context_limit", "unknown"],
    ["toString", "unknown"],
    [undefined, "unknown"],
  ])("%s is %s", (code, expected) => {
    expect(turnErrorCode(code)).toBe(expected);
  });
});
