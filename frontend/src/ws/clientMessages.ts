import type { JsonObject } from "../api/json";

// What the page sends on the session socket: a type and the message's fields beside it.

export type ApprovalDecision =
  | "once"
  | "deny"
  | "always_tool"
  | "always_command"
  | "always_site"
  | "always_domain"
  | "always_task"
  | "always_trust"
  | "this_run"
  | "readonly_session";

export type AttachmentKind = "image" | "pdf" | "text";

export interface OutgoingAttachment {
  kind: AttachmentKind;
  name: string;
  mime: string;
  data_url?: string;
  text?: string;
}

export type ClientMessage = { type: string } & JsonObject;

/** Adds the optional fields that have a value; the rest are left out entirely. */
function withOptional(message: ClientMessage, optional: JsonObject): ClientMessage {
  for (const [key, value] of Object.entries(optional)) {
    if (value !== undefined && value !== null && value !== "") message[key] = value;
  }
  return message;
}

export interface UserMessageInput {
  text: string;
  model?: string;
  attachments?: readonly OutgoingAttachment[];
  skill?: string;
}

export function userMessage(input: UserMessageInput): ClientMessage {
  return withOptional(
    { type: "user_message", text: input.text },
    {
      model: input.model,
      attachments: input.attachments && input.attachments.length > 0 ? [...input.attachments] : undefined,
      skill: input.skill,
    },
  );
}

export const approval = (decision: ApprovalDecision): ClientMessage => ({ type: "approval", decision });

export const allowAnyway = (name: string, args: JsonObject | undefined): ClientMessage => ({
  type: "allow_anyway",
  name,
  arguments: args ?? {},
});

export function directoryResponse(granted: boolean, writable: boolean, path?: string): ClientMessage {
  return withOptional({ type: "directory_response", granted, writable }, { path });
}

export const toolResponse = (approved: boolean): ClientMessage => ({ type: "tool_response", approved });

export function planResponse(approved: boolean, mode?: string, feedback?: string): ClientMessage {
  return withOptional({ type: "plan_response", approved }, { mode, feedback });
}

export interface TeamAnswer {
  approved: boolean;
  feedback?: string;
  enableChat?: boolean;
  members?: readonly unknown[];
}

export function teamResponse(answer: TeamAnswer): ClientMessage {
  const message = withOptional({ type: "team_response", approved: answer.approved }, { feedback: answer.feedback });
  if (answer.enableChat !== undefined) message.enable_chat = answer.enableChat;
  if (answer.members !== undefined) message.members = [...answer.members];
  return message;
}

export const connectorResponse = (approved: boolean): ClientMessage => ({ type: "connector_response", approved });

export function itemsResponse(approved: boolean, feedback?: string): ClientMessage {
  return withOptional({ type: "items_response", approved }, { feedback });
}

export const SKIP_ANSWER = "__vyx_skip__";

export const questionResponse = (answer: string): ClientMessage => ({ type: "question_response", answer });

/** Several questions are answered at once: header (or the question's text) to its answer. */
export function multiQuestionAnswer(answers: readonly { header?: string; question: string; answer: string }[]): string {
  const object: Record<string, string> = {};
  for (const entry of answers) object[entry.header || entry.question] = entry.answer;
  return JSON.stringify(object);
}

export const interrupt = (): ClientMessage => ({ type: "interrupt" });
export const retry = (): ClientMessage => ({ type: "retry" });
export const setMode = (mode: string): ClientMessage => ({ type: "set_mode", mode });
export const setModel = (model: string): ClientMessage => ({ type: "set_model", model });

export function allowAnywayFollowUp(name: string): string {
  return `I reviewed the blocked ${name} action — go ahead with it exactly as proposed.`;
}
