import { isObject, text } from "../../api/json";
import type { InboxItem } from "../../api/inbox";
import { answerOfQuestions, subQuestions } from "../conversation/questions";

// How each kind of inbox item is answered, as the resolution text the agent server expects.

export type ApprovalResolution = "allow" | "deny" | "always_task";

export type InboxAnswer =
  | { kind: "approval"; decision: ApprovalResolution }
  | { kind: "directory"; granted: boolean }
  | { kind: "approved"; approved: boolean }
  | { kind: "plan"; approved: boolean; feedback?: string; enableChat?: boolean; members?: readonly unknown[] }
  | { kind: "question"; answers: readonly (string | null)[] }
  | { kind: "dismiss" };

/** "always_task" is offered only where the item names the task and what the standing rule covers. */
export function approvalChoices(item: Pick<InboxItem, "data">): ApprovalResolution[] {
  const { task_id: task, standing_target: target } = item.data;
  return task && target ? ["allow", "deny", "always_task"] : ["allow", "deny"];
}

export type PlanGate = "team" | "items" | "other";

export function planGate(item: Pick<InboxItem, "data">): PlanGate {
  const gate = item.data.gate;
  return gate === "team" || gate === "items" ? gate : "other";
}

function directoryResolution(item: InboxItem, granted: boolean): string {
  if (!granted) return JSON.stringify({ granted: false });
  const path = text(item.data.path) ?? "";
  const writable = item.data.primary === true || item.data.writable === true;
  return JSON.stringify({ granted: true, path, writable });
}

function planResolution(item: InboxItem, answer: Extract<InboxAnswer, { kind: "plan" }>): string {
  const feedback = answer.feedback ?? "";
  switch (planGate(item)) {
    case "team":
      return JSON.stringify({ approved: answer.approved, feedback, enable_chat: answer.enableChat === true, members: [...(answer.members ?? [])] });
    case "items":
      return JSON.stringify({ approved: answer.approved, feedback });
    case "other":
      return JSON.stringify(answer.approved ? { approved: true, mode: "interactive" } : { approved: false, feedback: "" });
  }
}

function questionResolution(item: InboxItem, answers: readonly (string | null)[]): string {
  return answerOfQuestions(subQuestions(item.data.questions), answers);
}

/** The resolution text for an answer; an answer that does not fit the item's kind dismisses it. */
export function resolutionText(item: InboxItem, answer: InboxAnswer): string {
  switch (answer.kind) {
    case "approval":
      return item.kind === "approval" ? answer.decision : "seen";
    case "directory":
      return item.kind === "directory" ? directoryResolution(item, answer.granted) : "seen";
    case "approved":
      return item.kind === "connector" || item.kind === "tool" ? JSON.stringify({ approved: answer.approved }) : "seen";
    case "plan":
      return item.kind === "plan" ? planResolution(item, answer) : "seen";
    case "question":
      return item.kind === "question" ? questionResolution(item, answer.answers) : "seen";
    case "dismiss":
      return "seen";
  }
}

/**
 * The worker call's own item, when this approval overrides the reviewer's decision on it: the
 * worker call is then resolved too, with the user's decision (the opposite of the reviewer's).
 * A user who decides as the reviewer did overrides nothing, and the worker's item stays.
 */
export function workerCallCompanion(item: InboxItem, items: readonly InboxItem[], decision: ApprovalResolution): InboxItem | undefined {
  const call = item.data.worker_call;
  if (item.kind !== "approval" || !isObject(call)) return undefined;
  const reviewer = call.decision === "allow" ? "allow" : "deny";
  if (companionResolution(decision) === reviewer) return undefined;
  const itemId = text(call.item_id);
  const callId = text(call.tool_call_id) ?? text(call.id);
  return items.find(
    (other) =>
      other !== item &&
      other.state === "pending" &&
      other.machine === item.machine &&
      ((itemId !== undefined && other.id === itemId) || (callId !== undefined && other.tool_call_id === callId)),
  );
}

export function companionResolution(decision: ApprovalResolution): "allow" | "deny" {
  return decision === "deny" ? "deny" : "allow";
}

/** Several inboxes as one list, ordered by `created_at` compared as plain text. */
export function mergeInboxes(lists: readonly (readonly InboxItem[])[]): InboxItem[] {
  return lists.flat().sort((a, b) => (a.created_at < b.created_at ? -1 : a.created_at > b.created_at ? 1 : 0));
}
