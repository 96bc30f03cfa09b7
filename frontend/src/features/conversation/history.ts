import { isObject, text, type JsonObject } from "../../api/json";
import { argumentsText, contentImages, contentText, RUNNING_STATUS, secondsOf, sourceTime, type Entry } from "./entries";
import { isServiceError, serviceNotice } from "./serviceNotice";
import { keyText, rawText, textOr, type ConvText } from "./texts";
import { toolNotes } from "./toolNotes";
import { addUsage, emptyUsage, type UsageTotals } from "./usage";

type Draft = Entry extends infer E ? (E extends Entry ? Omit<E, "id"> : never) : never;

function noticeDraft(message: JsonObject): Draft | undefined {
  const kind = text(message.kind) ?? "";
  const body = text(message.text) ?? "";
  const info = (lines: ConvText[], retry = false): Draft => ({ kind: "notice", lines, tone: "info", retry });
  const failure = (lines: ConvText[], retry: boolean): Draft => ({ kind: "notice", lines, tone: "error", retry });
  switch (kind) {
    case "interrupted":
      return info([keyText("conv.notice.interrupted")]);
    case "model_switch":
      return info([textOr(body, "conv.notice.modelSwitched")]);
    case "compacted":
      return info([textOr(body, "conv.notice.compacted")]);
    case "mcp_error": {
      const name = text(message.server) || /[“"]([^”"]+)[”"]/.exec(body)?.[1] || body;
      return failure([keyText("conv.notice.mcpError", { name })], false);
    }
    case "project_presence":
    case "mode_switch":
      return body ? info([rawText(body)]) : undefined;
    case "reviewer_paused":
      return info([textOr(body, "conv.notice.reviewerPaused")]);
    case "mode_notice":
      return info([textOr(message.title, "conv.notice.autoApproveOn"), ...(body ? [rawText(body)] : [])]);
    case "truncated":
      return info([textOr(body, "conv.notice.truncatedHistory")], true);
    default:
      if (kind === "error" && isServiceError(message)) {
        const service = serviceNotice(message);
        return failure(service.lines, service.retry);
      }
      return failure([keyText("conv.notice.error", { error: body || "unknown" })], true);
  }
}

/** The stored history as conversation entries, with the usage it carries. */
export function historyToConversation(messages: readonly JsonObject[]): { entries: Entry[]; usage: UsageTotals } {
  const drafts: Draft[] = [];
  let usage = emptyUsage();
  for (const message of messages) {
    const display = message._display;
    switch (message.role) {
      case "user": {
        if (isObject(display) && display.kind === "continuation") break;
        const source = message.source;
        const shown = typeof display === "string" ? display : contentText(message.content);
        if (isObject(source) && typeof source.connector === "string" && source.connector) {
          drafts.push({ kind: "connector", connector: source.connector, text: text(source.text) ?? shown, ts: sourceTime(source.ts) });
          break;
        }
        const images = contentImages(message.content);
        if (shown.trim() || images.length > 0) drafts.push({ kind: "user", text: shown, images, files: [], ts: secondsOf(message.ts) });
        break;
      }
      case "assistant": {
        const answer = contentText(message.content);
        const reasoning = text(message.reasoning) ?? "";
        if (answer.trim() || reasoning.trim()) drafts.push({ kind: "assistant", text: answer, reasoning, ts: secondsOf(message.ts) });
        usage = addUsage(usage, message.usage);
        const calls = Array.isArray(message.tool_calls) ? message.tool_calls.filter(isObject) : [];
        for (const call of calls) {
          const fn = isObject(call.function) ? call.function : {};
          drafts.push({
            kind: "tool",
            callId: text(call.id) ?? "",
            name: text(fn.name) ?? "",
            args: argumentsText(fn.arguments),
            status: RUNNING_STATUS,
            preview: "",
            denied: false,
          });
        }
        break;
      }
      case "tool": {
        const callId = text(message.tool_call_id) ?? "";
        // The latest card of that call: ids may repeat across a long history.
        const card = [...drafts].reverse().find((d) => d.kind === "tool" && d.callId === callId && callId !== "");
        const extra = isObject(display) ? display : {};
        if (card && card.kind === "tool") {
          card.preview = contentText(message.content);
          card.denied = extra.approval_origin === "reviewer_denied" || extra.approval_grant === "deny";
          card.status = card.denied ? "denied" : "ok";
          card.notes = toolNotes({}, extra);
        }
        if (isObject(extra.team_created)) {
          const team = extra.team_created;
          drafts.push({ kind: "team", teamId: text(team.team_id) ?? "", workers: Array.isArray(team.workers) ? team.workers.length : 0 });
        }
        break;
      }
      case "notice": {
        const draft = noticeDraft(message);
        if (draft) drafts.push(draft);
        break;
      }
    }
  }
  return { entries: drafts.map((draft, index) => ({ ...draft, id: index + 1 }) as Entry), usage };
}
