import type { ConversationState } from "./conversationState";
import type { Entry } from "./entries";

export type ComposerTarget =
  | { kind: "needs-machine" }
  | { kind: "needs-workspace" }
  | { kind: "team-feedback"; entryId: number }
  | { kind: "items-feedback"; entryId: number }
  | { kind: "question-answer"; entryId: number }
  | { kind: "message" };

export interface ComposerContext {
  /** Cloud mode with no machine for the conversation: nothing can go out yet. */
  needsMachine?: boolean;
  needsWorkspace: boolean;
  hasWorkspace: boolean;
  hasAttachments: boolean;
  hasSkill: boolean;
}

function openEntry(entries: readonly Entry[], match: (entry: Entry) => boolean): Entry | undefined {
  return [...entries].reverse().find((entry) => match(entry));
}

/** Where the composer's text goes: an open proposal or question takes it before a new message. */
export function composerTarget(state: Pick<ConversationState, "attendance" | "entries">, context: ComposerContext): ComposerTarget {
  if (context.needsMachine) return { kind: "needs-machine" };
  if (context.needsWorkspace && !context.hasWorkspace) return { kind: "needs-workspace" };
  if (state.attendance !== "inbox") {
    const pending = (request: "team" | "items") =>
      openEntry(state.entries, (e) => e.kind === "request" && e.request === request && e.answered === undefined);
    const team = pending("team");
    if (team) return { kind: "team-feedback", entryId: team.id };
    const items = pending("items");
    if (items) return { kind: "items-feedback", entryId: items.id };
  }
  if (!context.hasAttachments && !context.hasSkill) {
    const question = openEntry(state.entries, (e) => e.kind === "question" && e.answered === undefined);
    if (question) return { kind: "question-answer", entryId: question.id };
  }
  return { kind: "message" };
}

/** The text shown for a message sent with a skill. */
export function shownText(text: string, skill?: string): string {
  return skill ? `/${skill} ${text}` : text;
}

/** A new session's id: letters, digits and "_" only, so it fits the session hash route. */
export function newSessionId(random: () => number = Math.random): string {
  const stamp = Date.now().toString(36);
  const tail = Array.from({ length: 6 }, () => Math.floor(random() * 36).toString(36)).join("");
  return `s_${stamp}${tail}`;
}
