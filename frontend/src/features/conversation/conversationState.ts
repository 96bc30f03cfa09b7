import { isObject, text, type JsonObject } from "../../api/json";
import { keepIfSame, sameValue } from "../../lib/sameValue";
import type { ServerEvent } from "../../ws/frames";
import { argumentsObject, argumentsText, RUNNING_STATUS, sourceTime, type Entry, type RequestKind } from "./entries";
import { historyToConversation } from "./history";
import { toolNotes } from "./toolNotes";
import { isServiceError, serviceNotice } from "./serviceNotice";
import { keyText, rawText, textOr, type ConvText } from "./texts";
import { addUsage, emptyUsage, type UsageTotals } from "./usage";

export const MODES = ["interactive", "auto-approve", "bypass-approvals", "plan", "discuss", "custom"] as const;
export type Attendance = "attended" | "inbox" | "auto";
export type TurnOutcome = "success" | "cancelled" | "failed";

export interface TodoItem {
  text: string;
  state: "pending" | "in_progress" | "done";
}

export interface ConversationState {
  entries: Entry[];
  nextId: number;
  streamText: string;
  streamReasoning: string;
  running: boolean;
  connected: boolean;
  /** The socket has not been open for longer than a short moment. */
  down: boolean;
  refused: boolean;
  compacting: boolean;
  sandboxNote: string | null;
  sandbox: unknown;
  model?: string;
  mode?: string;
  serverWorkspace?: string;
  tempWorkspace?: boolean;
  commandTrustRequired: boolean;
  attendance: Attendance;
  resolvedCalls: string[];
  todos: TodoItem[];
  usage: UsageTotals;
  outcome?: TurnOutcome;
  /** Set by events that make the artifact list reload; the view clears it. */
  artifactsStale: boolean;
}

export const initialConversation = (): ConversationState => ({
  entries: [],
  nextId: 1,
  streamText: "",
  streamReasoning: "",
  running: false,
  connected: false,
  down: false,
  refused: false,
  compacting: false,
  sandboxNote: null,
  sandbox: null,
  commandTrustRequired: false,
  attendance: "attended",
  resolvedCalls: [],
  todos: [],
  usage: emptyUsage(),
  artifactsStale: false,
});

export type ConversationAction =
  | { type: "event"; event: ServerEvent }
  | { type: "history"; messages: readonly JsonObject[] }
  | { type: "reset" }
  | { type: "local-user"; text: string; images?: string[]; files?: string[] }
  | { type: "notice"; lines: ConvText[]; tone?: "info" | "error" }
  | { type: "answered"; id: number; answer: string }
  | { type: "connection"; connected: boolean }
  | { type: "connection-down" }
  | { type: "refused"; refused: boolean }
  | { type: "retry" }
  | { type: "mode"; mode: string }
  | { type: "allowed-anyway"; id: number }
  | { type: "attendance"; attendance: Attendance }
  | { type: "resolved"; callIds: readonly string[] }
  | { type: "artifacts-read" }
  | { type: "commands-trusted" };

const FILE_WRITERS = ["write_file", "apply_patch", "apply_unified_diff", "replace_in_file"];

function push(state: ConversationState, entry: DistributiveOmit<Entry, "id">): ConversationState {
  return { ...state, entries: [...state.entries, { ...entry, id: state.nextId } as Entry], nextId: state.nextId + 1 };
}

type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;

function notice(state: ConversationState, lines: ConvText[], tone: "info" | "error" = "info", retry = false): ConversationState {
  return push(state, { kind: "notice", lines, tone, retry });
}

/** A partly streamed answer stays in the conversation as an answer. */
function keepStream(state: ConversationState): ConversationState {
  const next = state.streamText
    ? push(state, { kind: "assistant", text: state.streamText, reasoning: state.streamReasoning })
    : state;
  return { ...next, streamText: "", streamReasoning: "" };
}

function lastNonNotice(entries: readonly Entry[]): Entry | undefined {
  return [...entries].reverse().find((entry) => entry.kind !== "notice");
}

function showsRequests(state: ConversationState): boolean {
  return state.attendance === "attended";
}

function resolvedCall(state: ConversationState, callId: string): boolean {
  return callId !== "" && state.resolvedCalls.includes(callId);
}

function todosFrom(args: unknown): TodoItem[] | undefined {
  const object = argumentsObject(args);
  const list = object && (Array.isArray(object.todos) ? object.todos : Array.isArray(object.items) ? object.items : undefined);
  if (!list) return undefined;
  return list.filter(isObject).map((item) => {
    const state = item.status ?? item.state;
    return {
      text: text(item.content) ?? text(item.text) ?? text(item.title) ?? "",
      state: state === "in_progress" || state === "done" ? state : "pending",
    };
  });
}

function turnStart(state: ConversationState, data: JsonObject): ConversationState {
  const next: ConversationState = { ...state, running: true, streamText: "", streamReasoning: "", outcome: undefined };
  const source = data.source;
  if (isObject(source) && typeof source.connector === "string" && source.connector) {
    const message = text(source.text) ?? "";
    const ts = sourceTime(source.ts);
    const last = next.entries.at(-1);
    // The same message again has the same time; without a time the same text counts as the same message.
    const repeated =
      last?.kind === "connector" && last.connector === source.connector && (ts !== undefined && last.ts !== undefined ? last.ts === ts : last.text === message);
    return repeated ? next : push(next, { kind: "connector", connector: source.connector, text: message, ts });
  }
  const input = text(data.input) ?? "";
  if (!input) return next;
  const shown = typeof data.display === "string" && data.display !== "" ? data.display : input;
  const last = lastNonNotice(next.entries);
  if (last?.kind === "user" && last.text === shown) return next;
  return push(next, { kind: "user", text: shown, images: [], files: [] });
}

function toolFinished(state: ConversationState, data: JsonObject): ConversationState {
  const name = text(data.name) ?? "";
  const callId = text(data.tool_call_id) ?? "";
  let next: ConversationState = state;
  if (data.sandbox !== undefined) next = { ...next, sandbox: data.sandbox };
  const entries = [...next.entries];
  for (let i = entries.length - 1; i >= 0; i--) {
    const entry = entries[i];
    if (entry?.kind === "tool" && entry.name === name && entry.status === RUNNING_STATUS) {
      const preview = text(data.result_preview) ?? text(data.reason) ?? "";
      const status = text(data.status) ?? "";
      const blocked = data.allow_anyway === true ? (argumentsObject(entry.args) ?? {}) : undefined;
      const notes = toolNotes(data, data.display);
      entries[i] = { ...entry, status, preview, denied: status === "denied" || data.approval_origin === "reviewer_denied", allowAnyway: blocked, notes };
      break;
    }
  }
  const gone = (entry: Entry) =>
    callId !== "" &&
    (entry.kind === "approval" || (entry.kind === "request" && (entry.request === "team" || entry.request === "items"))) &&
    entry.callId === callId;
  next = {
    ...next,
    entries: entries.filter((entry) => !gone(entry)),
    resolvedCalls: callId && !next.resolvedCalls.includes(callId) ? [...next.resolvedCalls, callId] : next.resolvedCalls,
  };
  const display = data.display;
  if (isObject(display) && isObject(display.team_created)) {
    const team = display.team_created;
    next = push(next, {
      kind: "team",
      teamId: text(team.team_id) ?? "",
      workers: Array.isArray(team.workers) ? team.workers.length : 0,
    });
  }
  if (typeof data.reviewer_paused === "string" && data.reviewer_paused) next = notice(next, [rawText(data.reviewer_paused)]);
  if (name.startsWith("browser_") || FILE_WRITERS.includes(name)) next = { ...next, artifactsStale: true };
  return next;
}

function request(state: ConversationState, kind: RequestKind, data: JsonObject): ConversationState {
  if (!showsRequests(state)) return state;
  const callId = text(data.tool_call_id) ?? "";
  if ((kind === "team" || kind === "items") && resolvedCall(state, callId)) return state;
  return push(state, { kind: "request", request: kind, callId, data });
}

function errorEvent(state: ConversationState, data: JsonObject): ConversationState {
  const next: ConversationState = { ...keepStream({ ...state, sandboxNote: null }), outcome: "failed" };
  if (isServiceError(data)) {
    const service = serviceNotice(data);
    return notice(next, service.lines, "error", service.retry);
  }
  return notice(next, [keyText("conv.notice.error", { error: text(data.error) || "unknown" })], "error", data.retryable !== false);
}

function onEvent(state: ConversationState, { type, data }: ServerEvent): ConversationState {
  const s: ConversationState = type === "compacting" ? state : { ...state, compacting: false };
  switch (type) {
    case "sandbox_preparing":
      return { ...s, sandboxNote: text(data.provider) || "sandbox" };
    case "sandbox_ready":
      return { ...s, sandboxNote: null };
    case "ready": {
      const trust = data.command_trust;
      return {
        ...s,
        connected: true,
        refused: false,
        sandbox: data.sandbox ?? s.sandbox,
        model: text(data.model) ?? s.model,
        mode: text(data.mode) ?? s.mode,
        commandTrustRequired: isObject(trust) && trust.required === true,
        serverWorkspace: text(data.workspace) ?? s.serverWorkspace,
        tempWorkspace: typeof data.temp_workspace === "boolean" ? data.temp_workspace : s.tempWorkspace,
        running: typeof data.running === "boolean" ? data.running : s.running,
      };
    }
    case "turn_start":
      return turnStart(s, data);
    case "assistant_delta":
      return { ...s, streamText: s.streamText + (text(data.text) ?? "") };
    case "reasoning_delta":
      return { ...s, streamReasoning: s.streamReasoning + (text(data.text) ?? "") };
    case "assistant_message": {
      const reasoning = typeof data.reasoning === "string" ? data.reasoning : s.streamReasoning;
      const answer = text(data.text) ?? "";
      const next = answer || reasoning ? push(s, { kind: "assistant", text: answer, reasoning }) : s;
      return { ...next, streamText: "", streamReasoning: "", usage: addUsage(next.usage, data.usage), outcome: "success" };
    }
    case "tool_proposed": {
      const name = text(data.name) ?? "";
      const next = push(s, {
        kind: "tool",
        callId: text(data.tool_call_id) ?? "",
        name,
        args: argumentsText(data.arguments),
        status: RUNNING_STATUS,
        preview: "",
        denied: false,
      });
      const todos = name === "todo_write" ? todosFrom(data.arguments) : undefined;
      return todos ? { ...next, todos } : next;
    }
    case "permission_required": {
      const callId = text(data.tool_call_id) ?? "";
      if (!showsRequests(s) || resolvedCall(s, callId)) return s;
      return push(s, { kind: "approval", callId, name: text(data.name) ?? "", args: argumentsText(data.arguments), data });
    }
    case "directory_requested":
      return request(s, "directory", data);
    case "tool_requested":
      return request(s, "tool", data);
    case "plan_proposed":
      return request(s, "plan", data);
    case "team_proposed":
      return request(s, "team", data);
    case "connector_requested":
      return request(s, "connector", data);
    case "items_proposed":
      return request(s, "items", data);
    case "question_requested":
      return push(s, { kind: "question", data });
    case "tool_finished":
      return toolFinished(s, data);
    case "turn_end":
      if (data.status === "max_iterations_exceeded") return notice(s, [keyText("conv.notice.maxIterations")]);
      if (data.status === "truncated") return notice(s, [textOr(data.text, "conv.notice.truncated")]);
      return s;
    case "mode_notice": {
      const mode = text(data.mode);
      const next = mode && (MODES as readonly string[]).includes(mode) ? { ...s, mode } : s;
      const lines = [data.title, data.text].filter((v): v is string => typeof v === "string" && v !== "").map(rawText);
      return lines.length > 0 ? notice(next, lines) : next;
    }
    case "model_changed":
      return notice({ ...s, model: text(data.model) ?? s.model }, [textOr(data.text, "conv.notice.modelSwitched")]);
    case "memory_saved":
      return push(s, {
        kind: "memory",
        summary: text(data.summary) ?? text(data.content) ?? "",
        memoryId: typeof data.id === "number" && Number.isFinite(data.id) ? data.id : undefined,
        previous: text(data.previous) ?? (isObject(data.previous) ? (text(data.previous.summary) ?? text(data.previous.content)) : undefined),
      });
    case "continuation":
      return notice(s, [textOr(data.text, "conv.notice.continuation")]);
    case "compacting":
      return { ...s, compacting: true };
    case "compacted":
      return notice(s, [textOr(data.text, "conv.notice.compacted")]);
    case "interrupted":
      return notice({ ...keepStream(s), outcome: "cancelled" }, [keyText("conv.notice.interrupted")]);
    case "error":
      return errorEvent(s, data);
    case "input_rejected":
      return notice(s, [textOr(data.error, "conv.notice.rejected")], "error");
    case "turn_done":
      return { ...s, running: false, artifactsStale: true };
    default:
      return s;
  }
}

/**
 * The conversation replaced by a history read. Entries that read the same as the ones shown are
 * kept as they are, so their rows are not drawn again; a history equal to the one shown changes
 * nothing at all.
 */
function withHistory(state: ConversationState, messages: readonly JsonObject[]): ConversationState {
  const history = historyToConversation(messages);
  const entries = history.entries.map((entry, index) => keepIfSame(state.entries[index] ?? entry, entry));
  const unchanged =
    entries.length === state.entries.length &&
    entries.every((entry, index) => entry === state.entries[index]) &&
    sameValue(history.usage, state.usage) &&
    state.streamText === "" &&
    state.streamReasoning === "";
  if (unchanged) return state;
  return { ...state, entries, nextId: entries.length + 1, usage: history.usage, streamText: "", streamReasoning: "" };
}

export function conversationReducer(state: ConversationState, action: ConversationAction): ConversationState {
  switch (action.type) {
    case "event":
      return onEvent(state, action.event);
    case "history":
      return withHistory(state, action.messages);
    case "reset":
      return initialConversation();
    case "local-user":
      return push(state, { kind: "user", text: action.text, images: action.images ?? [], files: action.files ?? [] });
    case "notice":
      return notice(state, action.lines, action.tone);
    case "answered":
      return {
        ...state,
        entries: state.entries.map((entry) => {
          if (entry.id !== action.id) return entry;
          if (entry.kind === "approval") return { ...entry, decision: action.answer };
          if (entry.kind === "request" || entry.kind === "question") return { ...entry, answered: action.answer };
          return entry;
        }),
      };
    case "connection":
      return {
        ...state,
        connected: action.connected,
        down: action.connected ? false : state.down,
        sandboxNote: action.connected ? state.sandboxNote : null,
      };
    case "connection-down":
      return state.connected ? state : { ...state, down: true };
    case "refused":
      return { ...state, refused: action.refused, connected: action.refused ? false : state.connected };
    case "retry":
      return { ...state, running: true };
    case "mode":
      return { ...state, mode: action.mode };
    case "allowed-anyway":
      return {
        ...state,
        entries: state.entries.map((e) => (e.id === action.id && e.kind === "tool" ? { ...e, allowAnyway: undefined } : e)),
      };
    case "attendance":
      return state.attendance === action.attendance ? state : { ...state, attendance: action.attendance };
    case "resolved": {
      const ids = action.callIds.filter((id) => id && !state.resolvedCalls.includes(id));
      if (ids.length === 0) return state;
      const removable = (entry: Entry) =>
        (entry.kind === "approval" || entry.kind === "request") && entry.callId !== "" && ids.includes(entry.callId);
      return { ...state, resolvedCalls: [...state.resolvedCalls, ...ids], entries: state.entries.filter((e) => !removable(e)) };
    }
    case "artifacts-read":
      return { ...state, artifactsStale: false };
    case "commands-trusted":
      return { ...state, commandTrustRequired: false };
  }
}
