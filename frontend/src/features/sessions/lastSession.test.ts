import { beforeEach, describe, expect, it } from "vitest";
import type { SessionSummary } from "../../api/sessions";
import { lastSessionOf, rememberLastSession } from "./lastSession";

beforeEach(() => localStorage.clear());

const KEY = "helpmate:last-session-by-agent:v1";

describe("last session per agent kind", () => {
  it("keeps one entry per agent kind and survives a broken stored value", () => {
    localStorage.setItem(KEY, "not json");
    rememberLastSession("code", "s1");
    rememberLastSession("helpjob", "s2");
    rememberLastSession("code", "s3");
    expect(JSON.parse(localStorage.getItem(KEY) ?? "")).toEqual({ code: "s3", helpjob: "s2" });
  });

  const sessions: SessionSummary[] = [
    { session_id: "s_code", title: "", agent: "code" },
    { session_id: "s_plain", title: "" },
    { session_id: "s_moved", title: "", agent: "chat" },
    { session_id: "__probe", title: "", agent: "researcher" },
  ];

  it.each([
    ["code", { code: "s_code" }, "s_code"],
    ["helpjob", { helpjob: "s_plain" }, "s_plain"],
    ["code", { code: "s_gone" }, undefined],
    ["code", { code: "s_moved" }, undefined],
    ["researcher", { researcher: "__probe" }, undefined],
    ["chat", { chat: 7 }, undefined],
    ["chat", {}, undefined],
  ])("the last %s session of %j is %s", (agent, stored, expected) => {
    localStorage.setItem(KEY, JSON.stringify(stored));
    expect(lastSessionOf(agent, sessions)?.session_id).toBe(expected);
  });
});
