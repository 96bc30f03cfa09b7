import { describe, expect, it } from "vitest";
import type { InboxItem } from "../../api/inbox";
import { approvalChoices, mergeInboxes, resolutionText, workerCallCompanion, type InboxAnswer } from "./inboxRules";

const item = (kind: string, data: InboxItem["data"] = {}, extra: Partial<InboxItem> = {}): InboxItem => ({
  id: `${kind}-1`,
  kind,
  state: "pending",
  created_at: "2026-03-12T10:00:00Z",
  data,
  machine: null,
  ...extra,
});

describe("inbox resolutions", () => {
  it.each<[string, InboxItem, InboxAnswer, string]>([
    ["approval allowed", item("approval"), { kind: "approval", decision: "allow" }, "allow"],
    ["approval for the task", item("approval", { task_id: "t1", standing_target: "git push" }), { kind: "approval", decision: "always_task" }, "always_task"],
    ["directory granted as asked", item("directory", { path: "/srv/data", writable: false }), { kind: "directory", granted: true },
      '{"granted":true,"path":"/srv/data","writable":false}'],
    ["a primary folder is writable", item("directory", { path: "/w", primary: true, writable: false }), { kind: "directory", granted: true },
      '{"granted":true,"path":"/w","writable":true}'],
    ["directory without a path", item("directory", { writable: true }), { kind: "directory", granted: true }, '{"granted":true,"path":"","writable":true}'],
    ["directory refused", item("directory", { path: "/w", writable: true }), { kind: "directory", granted: false }, '{"granted":false}'],
    ["connector", item("connector", { request: "grant" }), { kind: "approved", approved: true }, '{"approved":true}'],
    ["tool installation declined", item("tool"), { kind: "approved", approved: false }, '{"approved":false}'],
    ["team plan with defaults", item("plan", { gate: "team", members: [{ name: "a" }] }), { kind: "plan", approved: true },
      '{"approved":true,"feedback":"","enable_chat":false,"members":[]}'],
    ["team plan with chat and members", item("plan", { gate: "team" }), { kind: "plan", approved: false, feedback: "smaller", enableChat: true, members: ["x"] },
      '{"approved":false,"feedback":"smaller","enable_chat":true,"members":["x"]}'],
    ["items plan", item("plan", { gate: "items" }), { kind: "plan", approved: true, feedback: "ok" }, '{"approved":true,"feedback":"ok"}'],
    ["other plan approved", item("plan"), { kind: "plan", approved: true, feedback: "ignored" }, '{"approved":true,"mode":"interactive"}'],
    ["other plan rejected", item("plan"), { kind: "plan", approved: false, feedback: "ignored" }, '{"approved":false,"feedback":""}'],
    ["question answered", item("question", { question: "Which?" }), { kind: "question", answers: ["blue"] }, "blue"],
    ["question skipped", item("question", { question: "Which?" }), { kind: "question", answers: [null] }, "__vyx_skip__"],
    ["several questions as one object", item("question", { questions: [{ header: "Colour", question: "Which colour?" }, { question: "When?" }] }),
      { kind: "question", answers: ["blue", null] }, '{"Colour":"blue","When?":"__vyx_skip__"}'],
    ["a list of one question like a single question", item("question", { questions: [{ header: "Colour", question: "Which colour?" }] }),
      { kind: "question", answers: ["blue"] }, "blue"],
    ["a list of one question skipped", item("question", { questions: [{ question: "When?" }] }), { kind: "question", answers: [null] }, "__vyx_skip__"],
    ["any other kind is seen", item("reminder"), { kind: "dismiss" }, "seen"],
    ["an answer of another kind only dismisses", item("reminder"), { kind: "approval", decision: "allow" }, "seen"],
  ])("%s", (_, inboxItem, answer, expected) => {
    expect(resolutionText(inboxItem, answer)).toBe(expected);
  });

  it.each([
    [{}, ["allow", "deny"]],
    [{ task_id: "t1" }, ["allow", "deny"]],
    [{ standing_target: "x" }, ["allow", "deny"]],
    [{ task_id: "t1", standing_target: "x" }, ["allow", "deny", "always_task"]],
  ])("offers always_task only with a task and a standing target: %j", (data, choices) => {
    expect(approvalChoices(item("approval", data))).toEqual(choices);
  });
});

describe("worker call companion", () => {
  const review = item("approval", { worker_call: { tool: "write_file", tool_call_id: "w-9" } }, { id: "rev" });
  const worker = item("approval", { tool: "write_file" }, { id: "wrk", tool_call_id: "w-9" });
  it("finds the worker call's own pending item on the same machine", () => {
    expect(workerCallCompanion(review, [review, worker], "allow")?.id).toBe("wrk");
    expect(workerCallCompanion(review, [review, { ...worker, state: "resolved" }], "allow")).toBeUndefined();
    expect(workerCallCompanion(review, [review, { ...worker, machine: "m-2" }], "allow")).toBeUndefined();
    expect(workerCallCompanion(worker, [review, worker], "allow")).toBeUndefined();
  });

  it.each([
    ["a denial overridden by an allow", undefined, "allow", "wrk"],
    ["a denial overridden for the task", "deny", "always_task", "wrk"],
    ["a denial the user agrees with", undefined, "deny", undefined],
    ["an allow overridden by a denial", "allow", "deny", "wrk"],
    ["an allow the user agrees with", "allow", "allow", undefined],
  ] as const)("%s", (_name, reviewer, decision, expected) => {
    const call = { tool: "write_file", tool_call_id: "w-9", ...(reviewer ? { decision: reviewer } : {}) };
    const override = item("approval", { worker_call: call }, { id: "rev" });
    expect(workerCallCompanion(override, [override, worker], decision)?.id).toBe(expected);
  });
});

describe("merged inboxes", () => {
  it("orders by created_at compared as text, whatever machine listed the item", () => {
    const local = [item("a", {}, { id: "l2", created_at: "2026-03-12T10:05:00Z" }), item("a", {}, { id: "l1", created_at: "2026-03-12T09:00:00Z" })];
    const remote = [item("a", {}, { id: "r1", created_at: "2026-03-12T09:30:00Z", machine: "m-atlas" })];
    // Text order, not time order: "10" sorts after "09" and a bare number sorts before any date.
    const odd = [item("a", {}, { id: "n", created_at: "1773310000" })];
    expect(mergeInboxes([local, remote, odd]).map((i) => i.id)).toEqual(["n", "l1", "r1", "l2"]);
  });
});
