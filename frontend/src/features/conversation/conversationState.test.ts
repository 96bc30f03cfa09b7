import { describe, expect, it } from "vitest";
import type { JsonObject } from "../../api/json";
import { conversationReducer, initialConversation, type ConversationState } from "./conversationState";
import { historyToConversation } from "./history";
import { serviceNotice } from "./serviceNotice";
import { addUsage, emptyUsage, formatCount } from "./usage";

type Ev = [string, JsonObject?];

function run(events: Ev[], start: ConversationState = initialConversation()): ConversationState {
  return events.reduce(
    (state, [type, data]) => conversationReducer(state, { type: "event", event: { type, data: data ?? {} } }),
    start,
  );
}

const kinds = (state: ConversationState) => state.entries.map((e) => e.kind);

describe("a streamed turn", () => {
  it("accumulates deltas and replaces them with the final answer", () => {
    const mid = run([["turn_start", { input: "hi" }], ["reasoning_delta", { text: "think" }], ["assistant_delta", { text: "Hel" }], ["assistant_delta", { text: "lo" }]]);
    expect(mid.running).toBe(true);
    expect(mid.streamText).toBe("Hello");
    const done = run([["assistant_message", { text: "Hello!", usage: { model: "m", input: 10, output: 3 } }], ["turn_end", { status: "completed" }], ["turn_done"]], mid);
    expect(done.entries.at(-1)).toMatchObject({ kind: "assistant", text: "Hello!", reasoning: "think" });
    expect(done.streamText).toBe("");
    expect(done.running).toBe(false);
    expect(done.usage.byModel.m).toEqual({ input: 10, output: 3, cache_read: 0, cache_write: 0 });
    expect(done.outcome).toBe("success");
  });

  it("keeps a partial answer before the error notice", () => {
    const state = run([["turn_start", { input: "go" }], ["assistant_delta", { text: "Part" }], ["error", { error: "boom" }]]);
    expect(kinds(state)).toEqual(["user", "assistant", "notice"]);
    expect(state.entries[1]).toMatchObject({ text: "Part" });
    expect(state.entries[2]).toMatchObject({ tone: "error", retry: true, lines: [{ key: "conv.notice.error", values: { error: "boom" } }] });
    expect(state.outcome).toBe("failed");
  });

  it("does not show the user's text twice, and shows a connector source once", () => {
    const local = conversationReducer(initialConversation(), { type: "local-user", text: "same" });
    expect(kinds(run([["turn_start", { input: "same" }]], local))).toEqual(["user"]);
    expect(run([["turn_start", { input: "raw", display: "shown" }]]).entries[0]).toMatchObject({ text: "shown" });
    const source = { connector: "slack", text: "ping", ts: 1 };
    expect(kinds(run([["turn_start", { source }], ["turn_done"], ["turn_start", { source }]]))).toEqual(["connector"]);
  });

  it.each([
    ["the same message again", { ts: 1 }, { ts: 1 }, 1],
    ["a new message with the same text", { ts: 1 }, { ts: 2 }, 2],
    ["the same text without times", {}, {}, 1],
    ["another text without times", {}, { text: "pong" }, 2],
  ])("a connector source: %s", (_name, first, second, count) => {
    const source = (extra: JsonObject) => ({ connector: "slack", text: "ping", ...extra });
    const state = run([["turn_start", { source: source(first) }], ["turn_done"], ["turn_start", { source: source(second) }]]);
    expect(kinds(state)).toEqual(Array(count).fill("connector"));
  });

  it("a saved memory keeps its id and what it replaced", () => {
    const [card] = run([["memory_saved", { id: 42, summary: "Prefers metric units", previous: "Prefers imperial units" }]]).entries;
    expect(card).toMatchObject({ kind: "memory", memoryId: 42, summary: "Prefers metric units", previous: "Prefers imperial units" });
    const [plain] = run([["memory_saved", { id: "x", content: "Lives in Lisbon", previous: { content: "Lives in Porto" } }]]).entries;
    expect(plain).toMatchObject({ memoryId: undefined, summary: "Lives in Lisbon", previous: "Lives in Porto" });
  });

  it("history keeps the time of user and assistant entries", () => {
    const { entries } = historyToConversation([
      { role: "user", content: "hi", ts: 1773320000 },
      { role: "assistant", content: "hello", ts: 1773320012 },
      { role: "user", content: "again", ts: "soon" },
    ]);
    expect(entries.map((e) => ("ts" in e ? e.ts : null))).toEqual([1773320000, 1773320012, undefined]);
  });

  it("interrupted keeps the partial answer and notes it", () => {
    const state = run([["turn_start"], ["assistant_delta", { text: "x" }], ["interrupted"]]);
    expect(kinds(state)).toEqual(["assistant", "notice"]);
    expect(state.outcome).toBe("cancelled");
  });

  it("every event but compacting ends the compacting indicator, unknown ones too", () => {
    expect(run([["compacting"]]).compacting).toBe(true);
    expect(run([["compacting"], ["something_new"]]).compacting).toBe(false);
  });
});

describe("tools and approvals", () => {
  it("finishes the newest running card of that name and removes the approval of the call", () => {
    const state = run([
      ["tool_proposed", { name: "run_command", arguments: '{"cmd":"ls"}' }],
      ["tool_proposed", { name: "run_command", arguments: { cmd: "pwd" } }],
      ["permission_required", { tool_call_id: "c2", name: "run_command", arguments: { cmd: "pwd" }, reason: "runs a command" }],
      ["tool_finished", { name: "run_command", tool_call_id: "c2", status: "ok", result_preview: "/home" }],
    ]);
    expect(kinds(state)).toEqual(["tool", "tool"]);
    expect(state.entries[0]).toMatchObject({ status: "…" });
    expect(state.entries[1]).toMatchObject({ status: "ok", preview: "/home" });
    expect(state.resolvedCalls).toEqual(["c2"]);
    // The same approval arriving again for a resolved call stays hidden.
    expect(kinds(run([["permission_required", { tool_call_id: "c2", name: "run_command" }]], state))).toEqual(["tool", "tool"]);
  });

  it("a blocked call offers allow-anyway with its proposed arguments", () => {
    const state = run([
      ["tool_proposed", { name: "web_fetch", arguments: '{"url":"https://example.org"}' }],
      ["tool_finished", { name: "web_fetch", status: "blocked", allow_anyway: true }],
    ]);
    expect(state.entries[0]).toMatchObject({ status: "blocked", allowAnyway: { url: "https://example.org" } });
  });

  it("a finish for a name without a running card changes no card", () => {
    const before = run([["tool_proposed", { name: "read_file" }]]);
    const after = run([["tool_finished", { name: "write_file", status: "ok" }]], before);
    expect(after.entries).toEqual(before.entries);
    expect(after.artifactsStale).toBe(true);
  });

  it("requests are hidden outside attended sessions, questions never", () => {
    const inbox = conversationReducer(initialConversation(), { type: "attendance", attendance: "inbox" });
    const state = run([["permission_required", { tool_call_id: "a" }], ["plan_proposed", { plan: "p" }], ["question_requested", { question: "Which?" }]], inbox);
    expect(kinds(state)).toEqual(["question"]);
  });

  it("todo_write replaces the checklist", () => {
    const state = run([["tool_proposed", { name: "todo_write", arguments: { todos: [{ content: "a", status: "done" }, { content: "b", status: "odd" }] } }]]);
    expect(state.todos).toEqual([{ text: "a", state: "done" }, { text: "b", state: "pending" }]);
  });
});

describe("notices", () => {
  it.each([
    ["max iterations", ["turn_end", { status: "max_iterations_exceeded" }], { key: "conv.notice.maxIterations" }],
    ["truncated without text", ["turn_end", { status: "truncated" }], { key: "conv.notice.truncated" }],
    ["model switch with text", ["model_changed", { model: "b", text: "Now b" }], { raw: "Now b" }],
    ["continuation", ["continuation", {}], { key: "conv.notice.continuation" }],
    ["rejected input", ["input_rejected", {}], { key: "conv.notice.rejected" }],
  ] as [string, Ev, JsonObject][])("%s", (_what, event, line) => {
    expect(run([event]).entries.at(-1)).toMatchObject({ kind: "notice", lines: [line] });
  });

  it("mode notices switch only to known modes", () => {
    expect(run([["mode_notice", { mode: "plan", title: "Plan mode" }]]).mode).toBe("plan");
    expect(run([["mode_notice", { mode: "weird" }]]).mode).toBeUndefined();
  });

  it.each([
    ["busy, not charged, retryable", { error_code: "service_busy", billing_state: "not_charged", retryable: true, request_id: "a".repeat(32) }, "service_busy", true, 2],
    ["unknown code falls back", { error_code: "nope", billing_state: "charged" }, "service_unavailable", false, 1],
    ["charged busy is not retried", { error_code: "service_busy", billing_state: "charged", retryable: true }, "service_busy", false, 1],
    ["a bad request id is not shown", { error_code: "credits_required", request_id: "XYZ" }, "credits_required", false, 1],
  ])("online service: %s", (_what, data, code, retry, lines) => {
    const notice = serviceNotice(data);
    expect([notice.code, notice.retry, notice.lines.length]).toEqual([code, retry, lines]);
  });
});

describe("history", () => {
  it("reads users, answers, tool results and notices", () => {
    const { entries, usage } = historyToConversation([
      { role: "user", content: [{ type: "text", text: "Look" }, { type: "image_url", image_url: { url: "data:image/png;base64,AA" } }, { type: "image_url", image_url: { url: "https://x/y.png" } }] },
      { role: "user", content: "continue", _display: { kind: "continuation" } },
      { role: "assistant", content: "", tool_calls: [{ id: "t1", function: { name: "read_file", arguments: '{"path":"a"}' } }], usage: { model: "m", input: 5, cache_read: 2 } },
      { role: "tool", tool_call_id: "t1", content: "file body", _display: { approval_grant: "deny" } },
      { role: "notice", kind: "mcp_error", text: "MCP server “files” failed" },
      { role: "notice", kind: "error", error_code: "context_limit" },
    ]);
    expect(entries.map((e) => e.kind)).toEqual(["user", "tool", "notice", "notice"]);
    expect(entries[0]).toMatchObject({ text: "Look", images: ["data:image/png;base64,AA"] });
    expect(entries[1]).toMatchObject({ name: "read_file", preview: "file body", denied: true });
    expect(entries[2]).toMatchObject({ lines: [{ key: "conv.notice.mcpError", values: { name: "files" } }] });
    expect(entries[3]).toMatchObject({ lines: [{ key: "service.context_limit" }] });
    expect(usage.context).toBe(7);
  });
});

describe("usage", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1k"],
    [1550, "1.6k"],
    [99_940, "99.9k"],
    [150_400, "150k"],
    [1_250_000, "1.25M"],
    [2_000_000, "2M"],
    [150_000_000, "150M"],
  ])("%d is written %s", (n, written) => {
    expect(formatCount(n)).toBe(written);
  });

  it("sums per model and ignores what is not a positive number", () => {
    const totals = addUsage(addUsage(emptyUsage(), { model: "a", input: 3, output: -1 }), { model: "a", input: "7", output: 2, cache_write: 1 });
    expect(totals.byModel.a).toEqual({ input: 3, output: 2, cache_read: 0, cache_write: 1 });
    expect(totals.context).toBe(1);
  });
});

describe("tool notes", () => {
  const proposed: Ev = ["tool_proposed", { name: "write_file", tool_call_id: "c1", arguments: {} }];
  it.each<[string, JsonObject, object | undefined]>([
    ["none", { status: "ok" }, undefined],
    ["a standing rule and the reviewer's reason", { standing_rule: "write_file in /w", reviewer_reason: "Looks safe." },
      { standingRule: "write_file in /w", reviewerReason: "Looks safe." }],
    ["the approval's origin and note", { approval_origin: "reviewer_allowed", approval_note: "Allowed by the reviewer." },
      { approvalOrigin: "reviewer_allowed", approvalNote: "Allowed by the reviewer." }],
    ["results hidden by filters", { display: { hidden_by_filters: 3 } }, { hiddenByFilters: 3 }],
    ["a superseded worker call", { superseded_worker_call: { tool: "apply_patch" } }, { supersededWorkerCall: "apply_patch" }],
  ])("%s", (_, data, notes) => {
    const state = run([proposed, ["tool_finished", { name: "write_file", tool_call_id: "c1", status: "ok", ...data }]]);
    const card = state.entries.find((e) => e.kind === "tool");
    expect(card && card.kind === "tool" ? card.notes : "no card").toEqual(notes);
  });

  it("reads the notes of a history entry's display", () => {
    const history = historyToConversation([
      { role: "assistant", content: "", tool_calls: [{ id: "c1", function: { name: "web_search", arguments: "{}" } }] },
      { role: "tool", tool_call_id: "c1", content: "3 results", _display: { hidden_by_filters: 2, approval_origin: "standing_rule" } },
    ]);
    expect(history.entries[0]).toMatchObject({ kind: "tool", notes: { hiddenByFilters: 2, approvalOrigin: "standing_rule" } });
  });
});

describe("refusal", () => {
  it("is shown after a refused socket and ends with the next one", () => {
    const refused = conversationReducer(initialConversation(), { type: "refused", refused: true });
    expect([refused.refused, refused.connected]).toEqual([true, false]);
    expect(conversationReducer(refused, { type: "refused", refused: false }).refused).toBe(false);
  });
});

describe("re-reads that find nothing new", () => {
  const messages: JsonObject[] = [
    { role: "user", content: "Summarise the notes", ts: 1 },
    { role: "assistant", content: "Here is the **summary**.", ts: 2, usage: { model: "m", input: 5, output: 2 } },
  ];
  const shown = conversationReducer(initialConversation(), { type: "history", messages });

  it("leave the conversation as it is, so nothing is drawn again", () => {
    expect(conversationReducer(shown, { type: "history", messages: structuredClone(messages) })).toBe(shown);
    const attended = conversationReducer(shown, { type: "attendance", attendance: "attended" });
    expect(attended).toBe(shown);
    expect(conversationReducer(attended, { type: "resolved", callIds: [] })).toBe(shown);
  });

  it("keep the entries that did not change when the history grew", () => {
    const grown = conversationReducer(shown, { type: "history", messages: [...messages, { role: "user", content: "And the risks?", ts: 3 }] });
    expect(grown.entries).toHaveLength(3);
    expect(grown.entries[0]).toBe(shown.entries[0]);
    expect(grown.entries[1]).toBe(shown.entries[1]);
  });

  it("still take a changed attendance", () => {
    expect(conversationReducer(shown, { type: "attendance", attendance: "inbox" }).attendance).toBe("inbox");
  });
});
