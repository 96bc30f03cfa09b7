import { describe, expect, it } from "vitest";
import { approval, type ApprovalDecision } from "../../ws/clientMessages";
import { approvalDecisions, networkHosts } from "./approvalRules";

describe("approval decisions", () => {
  it.each<[string, Record<string, unknown>, ApprovalDecision[]]>([
    ["a plain tool", {}, ["once", "this_run", "always_tool", "deny"]],
    ["a command", { category: "command" }, ["once", "this_run", "always_command", "deny"]],
    ["a site wall", { site_wall: { host: "example.org" } }, ["once", "this_run", "always_tool", "always_site", "deny"]],
    ["a web fetch", { category: "web" }, ["once", "this_run", "always_tool", "always_site", "deny"]],
    ["blocked hosts", { network_request: { hosts: [{ host: "pypi.org", blocked_seconds_ago: 3 }] } },
      ["once", "this_run", "always_tool", "always_domain", "deny"]],
    ["a standing target", { standing_target: "git push" }, ["once", "this_run", "always_tool", "always_task", "deny"]],
    ["a provenance", { provenance: "mcp:files" }, ["once", "this_run", "always_tool", "always_trust", "deny"]],
    ["read-only is fine", { readonly_ok: true }, ["once", "this_run", "always_tool", "readonly_session", "deny"]],
    ["read-only not exactly true", { readonly_ok: "yes" }, ["once", "this_run", "always_tool", "deny"]],
  ])("%s", (_, data, decisions) => {
    expect(approvalDecisions(data)).toEqual(decisions);
  });

  it.each<ApprovalDecision>([
    "once", "deny", "always_tool", "always_command", "always_site", "always_domain", "always_task", "always_trust", "this_run", "readonly_session",
  ])("%s goes out as the approval message", (decision) => {
    expect(approval(decision)).toEqual({ type: "approval", decision });
  });

  it("reads blocked hosts as records or names and keeps only finite ages", () => {
    expect(networkHosts({ network_request: { hosts: ["a.org", { host: "b.org", blocked_seconds_ago: 12 }, { host: "c.org", blocked_seconds_ago: "x" }, 5] } })).toEqual([
      { host: "a.org" },
      { host: "b.org", blockedSecondsAgo: 12 },
      { host: "c.org", blockedSecondsAgo: undefined },
    ]);
  });
});
