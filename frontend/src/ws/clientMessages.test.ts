import { describe, expect, it } from "vitest";
import * as msg from "./clientMessages";

describe("messages the page sends", () => {
  it.each([
    ["a bare user message", msg.userMessage({ text: "hi", attachments: [] }), { type: "user_message", text: "hi" }],
    [
      "a user message with model, skill and attachments",
      msg.userMessage({ text: "hi", model: "m", skill: "review", attachments: [{ kind: "text", name: "a.txt", mime: "text/plain", text: "x" }] }),
      { type: "user_message", text: "hi", model: "m", skill: "review", attachments: [{ kind: "text", name: "a.txt", mime: "text/plain", text: "x" }] },
    ],
    ["a denied directory", msg.directoryResponse(false, false), { type: "directory_response", granted: false, writable: false }],
    ["a granted directory", msg.directoryResponse(true, true, "/w"), { type: "directory_response", granted: true, writable: true, path: "/w" }],
    ["a plan approved with a mode", msg.planResponse(true, "interactive"), { type: "plan_response", approved: true, mode: "interactive" }],
    ["a team rejected with feedback", msg.teamResponse({ approved: false, feedback: "smaller" }), { type: "team_response", approved: false, feedback: "smaller" }],
    ["a team with chat decided off", msg.teamResponse({ approved: true, enableChat: false, members: [] }), { type: "team_response", approved: true, enable_chat: false, members: [] }],
    ["items without feedback", msg.itemsResponse(true), { type: "items_response", approved: true }],
  ])("%s", (_what, built, expected) => {
    expect(built).toEqual(expected);
  });

  it("answers several questions with one object keyed by header, else by question", () => {
    const answer = msg.multiQuestionAnswer([
      { header: "Scope", question: "Which files?", answer: "all" },
      { question: "When?", answer: msg.SKIP_ANSWER },
    ]);
    expect(JSON.parse(answer)).toEqual({ Scope: "all", "When?": "__vyx_skip__" });
  });
});
