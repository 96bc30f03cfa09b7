import { isObject, text, type JsonObject } from "../../api/json";

// What a finished tool call says about how it was decided, shown under its card.

export interface ToolNotes {
  standingRule?: string;
  reviewerReason?: string;
  approvalOrigin?: string;
  approvalNote?: string;
  hiddenByFilters?: number;
  supersededWorkerCall?: string;
}

function ruleText(value: unknown): string | undefined {
  if (typeof value === "string") return value || undefined;
  if (isObject(value)) return text(value.target) ?? text(value.name) ?? text(value.rule) ?? text(value.tool);
  return value === true ? "" : undefined;
}

/** Notes of a "tool_finished" event (`fields`) or of a history entry's display (`display` only). */
export function toolNotes(fields: JsonObject, display: unknown): ToolNotes | undefined {
  const shown = isObject(display) ? display : {};
  const hidden = shown.hidden_by_filters;
  const superseded = fields.superseded_worker_call;
  const notes: ToolNotes = {
    standingRule: ruleText(fields.standing_rule),
    reviewerReason: text(fields.reviewer_reason) || undefined,
    approvalOrigin: text(fields.approval_origin) ?? text(shown.approval_origin),
    approvalNote: text(fields.approval_note) ?? text(shown.approval_note),
    hiddenByFilters: typeof hidden === "number" && Number.isFinite(hidden) && hidden > 0 ? Math.round(hidden) : undefined,
    supersededWorkerCall: isObject(superseded) ? (text(superseded.tool) ?? text(superseded.id) ?? "") : ruleText(superseded),
  };
  const present = Object.entries(notes).filter(([, v]) => v !== undefined);
  return present.length > 0 ? (Object.fromEntries(present) as ToolNotes) : undefined;
}
