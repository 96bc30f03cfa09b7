import { describe, expect, it } from "vitest";
import { conversationReducer, initialConversation, type ConversationState } from "./conversationState";
import { composerTarget, newSessionId, shownText } from "./composerRules";

const context = { needsWorkspace: false, hasWorkspace: true, hasAttachments: false, hasSkill: false };
const withEvent = (state: ConversationState, type: string, data = {}) =>
  conversationReducer(state, { type: "event", event: { type, data } });

describe("where the composer's text goes", () => {
  it("asks for a workspace first when the agent kind needs one", () => {
    expect(composerTarget(initialConversation(), { ...context, needsWorkspace: true, hasWorkspace: false })).toEqual({ kind: "needs-workspace" });
  });

  it("an open team proposal takes it as feedback, then an open question as its answer", () => {
    const team = withEvent(initialConversation(), "team_proposed", { tool_call_id: "t" });
    expect(composerTarget(team, context).kind).toBe("team-feedback");
    const question = withEvent(initialConversation(), "question_requested", { question: "Which?" });
    expect(composerTarget(question, context).kind).toBe("question-answer");
    expect(composerTarget(question, { ...context, hasAttachments: true }).kind).toBe("message");
  });

  it("an answered proposal no longer takes it", () => {
    const team = withEvent(initialConversation(), "items_proposed", { tool_call_id: "i" });
    const id = team.entries[0]?.id ?? 0;
    const answered = conversationReducer(team, { type: "answered", id, answer: "approved" });
    expect(composerTarget(answered, context).kind).toBe("message");
  });

  it("skills show as a slash command and new ids fit the hash route", () => {
    expect(shownText("go", "review")).toBe("/review go");
    expect(newSessionId()).toMatch(/^s_[a-z0-9]+$/);
  });
});
