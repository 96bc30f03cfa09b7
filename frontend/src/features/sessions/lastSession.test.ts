import { beforeEach, describe, expect, it } from "vitest";
import { rememberLastSession } from "./lastSession";

beforeEach(() => localStorage.clear());

describe("last session per agent kind", () => {
  it("keeps one entry per agent kind and survives a broken stored value", () => {
    localStorage.setItem("helpmate:last-session-by-agent:v1", "not json");
    rememberLastSession("code", "s1");
    rememberLastSession("helpjob", "s2");
    rememberLastSession("code", "s3");
    expect(JSON.parse(localStorage.getItem("helpmate:last-session-by-agent:v1") ?? "")).toEqual({ code: "s3", helpjob: "s2" });
  });
});
