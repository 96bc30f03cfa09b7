import { afterEach, describe, expect, it } from "vitest";
import { recordFetch, stopRecordingFetch, TEST_BASE } from "../test/recordFetch";
import {
  addApprovalOwner,
  allowUser,
  connectManaged,
  defaultHubspotPortal,
  disconnectGithubInstallation,
  disconnectSlackWorkspace,
  getSlackChannels,
  getSlackDirectory,
  removeApprovalOwner,
  setGmailFilters,
  setHubspotHiddenFields,
} from "./connectors";

afterEach(stopRecordingFetch);

const C = `${TEST_BASE}/v1/connectors`;

describe("provider rows of connected apps", () => {
  it.each([
    ["directory, q empty by default", () => getSlackDirectory("T01"), "GET", `${C}/slack/workspaces/T01/directory?q=`, undefined],
    ["directory, q encoded", () => getSlackDirectory("T 1", "a&b"), "GET", `${C}/slack/workspaces/T%201/directory?q=a%26b`, undefined],
    ["channels of this computer", () => getSlackChannels(null, "T01", "gen"), "GET", `${C}/slack/workspaces/T01/channels?q=gen`, undefined],
    [
      "channels of a machine, through its proxy",
      () => getSlackChannels("m-atlas", "T01"),
      "GET",
      `${TEST_BASE}/v1/machines/m-atlas/p/v1/connectors/slack/workspaces/T01/channels?q=`,
      undefined,
    ],
    ["workspace disconnect", () => disconnectSlackWorkspace("T/01"), "POST", `${C}/slack/workspaces/T%2F01/disconnect`, {}],
    ["owner added with a name", () => addApprovalOwner("slack", "U1", "Dana"), "POST", `${C}/slack/approval-owners/add`, { user_id: "U1", name: "Dana" }],
    ["owner added without a name", () => addApprovalOwner("telegram", "55"), "POST", `${C}/telegram/approval-owners/add`, { user_id: "55" }],
    ["owner removed", () => removeApprovalOwner("telegram", "55"), "POST", `${C}/telegram/approval-owners/remove`, { user_id: "55" }],
    ["allowed, team only when given", () => allowUser("slack", { user_id: "U1", name: "Dana" }), "POST", `${C}/slack/allow`, { user_id: "U1", name: "Dana" }],
    ["gmail filters", () => setGmailFilters({ skip_social: false }), "PATCH", `${C}/gmail/filters`, { skip_social: false }],
    ["installation", () => disconnectGithubInstallation("4401"), "POST", `${C}/github/installations/4401/disconnect`, {}],
    ["portal default", () => defaultHubspotPortal("88 12"), "POST", `${C}/hubspot/portals/88%2012/default`, {}],
    ["hidden fields", () => setHubspotHiddenFields(["phone"]), "PATCH", `${C}/hubspot/hidden-fields`, { hidden_fields: ["phone"] }],
    ["github managed with its choice", () => connectManaged("github", { flow: "oauth", access: "read" }), "POST", `${C}/github/connect-managed`, { access: "read", flow: "oauth" }],
    ["flow is GitHub's alone", () => connectManaged("gmail", { flow: "oauth", access: "read" }), "POST", `${C}/gmail/connect-managed`, { access: "read" }],
  ])("%s", async (_name, call, method, url, body) => {
    const sent = recordFetch();
    await call();
    expect(sent).toEqual([{ url, method, body, contentType: body === undefined ? null : "application/json" }]);
  });

  it("rejects with the reply's own reason", async () => {
    recordFetch([{ status: 400, body: { ok: false, error: "a Telegram user id is a number" } }]);
    await expect(addApprovalOwner("telegram", "@dana")).rejects.toThrow("a Telegram user id is a number");
  });
});
