// Provider pages of connected apps: Slack workspaces and approval owners, Gmail filters,
// HubSpot portals and hidden fields, GitHub installations and its cloud sign-in choice.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connectorCard as card, openPage } from "../page.mjs";
import { received, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "connector providers: a Slack search sends q, a person found becomes an approval owner, a workspace is disconnected",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/slack" });
      const panel = page.locator("[data-testid=slack-panel]");
      await panel.waitFor();
      await auditView(page, "the Slack settings with its workspaces");

      await panel.getByRole("button", { name: "People and channels of Lumen Labs" }).click();
      const browser = page.locator("[data-testid=workspace-browser-T01]");
      await browser.getByText("Kemal Duran", { exact: true }).waitFor();
      await browser.getByRole("searchbox").fill("rob");
      await browser.getByRole("searchbox").press("Enter");
      await browser.getByText("Kemal Duran", { exact: true }).waitFor({ state: "detached" });
      const search = await waitForRequest(agent, "GET", "/v1/connectors/slack/workspaces/T01/directory");
      assert.deepEqual(search.query, { q: "rob" });
      // Searching for the same words again asks the workspace again.
      const directory = () => received(agent, "GET", "/v1/connectors/slack/workspaces/T01/directory").length;
      const before = directory();
      await browser.getByRole("searchbox").press("Enter");
      await eventually(directory, (count) => count === before + 1, { what: "a repeated search" });
      await auditView(page, "a Slack workspace's people");

      await browser.getByRole("button", { name: "Make approval owner: Robin Achterberg" }).click();
      const owners = page.locator("[data-testid=approval-owners-slack]");
      await owners.getByRole("button", { name: "Remove Robin Achterberg" }).waitFor();
      const added = await waitForRequest(agent, "POST", "/v1/connectors/slack/approval-owners/add");
      assert.deepEqual(added.body, { user_id: "U02ROBIN", name: "Robin Achterberg" });

      await browser.getByRole("radio", { name: "Channels" }).click();
      await browser.getByRole("searchbox").fill("found");
      await browser.getByRole("button", { name: "Search", exact: true }).click();
      await browser.getByText("#founders").waitFor();
      assert.deepEqual((await waitForRequest(agent, "GET", "/v1/connectors/slack/workspaces/T01/channels")).query, { q: "found" });
      await auditView(page, "a Slack workspace's channels");

      await panel.getByRole("button", { name: "Disconnect Garden Club" }).click();
      await panel.getByRole("button", { name: "Disconnect", exact: true }).click();
      await panel.locator("[data-workspace=T02]").waitFor({ state: "detached" });
      assert.equal(received(agent, "POST", "/v1/connectors/slack/workspaces/T02/disconnect").length, 1);
      assert.equal(await panel.locator("[data-workspace=T01]").count(), 1);
      noViolations(page);
    },
  },
  {
    name: "connector providers: Gmail filters and HubSpot hidden fields send the changed settings; a portal becomes the default",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const filters = card(page, "gmail").locator("[data-testid=gmail-filters]");
      await filters.waitFor();
      await auditView(page, "connected apps with the provider pages");

      await filters.getByRole("switch", { name: "Skip social updates" }).click();
      await filters.getByLabel("Ignored senders (separate with commas)").fill("noreply@example.com, news@shop.example");
      await filters.getByRole("button", { name: "Save mail filters" }).click();
      const patch = await waitForRequest(agent, "PATCH", "/v1/connectors/gmail/filters");
      assert.equal(patch.status, 200);
      assert.deepEqual(patch.body, {
        skip_promotions: true,
        skip_social: false,
        unread_only: false,
        ignore_senders: ["noreply@example.com", "news@shop.example"],
        label: "",
      });
      await filters.getByRole("switch", { name: "Skip social updates", checked: false }).waitFor();

      const hubspot = card(page, "hubspot").locator("[data-testid=hubspot-panel]");
      await hubspot.getByTestId("hidden-field").fill(" email ");
      await hubspot.getByTestId("hidden-field").press("Enter");
      await hubspot.getByRole("button", { name: "Show email again" }).waitFor();
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/connectors/hubspot/hidden-fields")).body, { hidden_fields: ["phone", "annualrevenue", "email"] });
      await hubspot.getByRole("button", { name: "Show phone again" }).click();
      await hubspot.getByRole("button", { name: "Show phone again" }).waitFor({ state: "detached" });
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/connectors/hubspot/hidden-fields")).body, { hidden_fields: ["annualrevenue", "email"] });

      await hubspot.getByRole("button", { name: "Make Test portal the default" }).click();
      await hubspot.locator("[data-portal='9920'] .tag").waitFor();
      assert.equal(received(agent, "POST", "/v1/connectors/hubspot/portals/9920/default").length, 1);
      await auditView(page, "connected apps after provider changes");
      noViolations(page);
    },
  },
  {
    name: "connector providers: Telegram's refusal of an owner shows its reason; allowed by hand; GitHub's choice reaches the sign-in",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const owners = card(page, "telegram").locator("[data-testid=approval-owners-telegram]");
      await owners.waitFor();
      await owners.getByLabel("Telegram user ID").fill("@dana");
      await owners.getByRole("button", { name: "Add approval owner" }).click();
      await owners.getByRole("alert").getByText("a Telegram user id is a number").waitFor();
      assert.equal(await owners.getByLabel("Telegram user ID").inputValue(), "@dana", "what was typed stays for correction");
      await auditView(page, "an approval owner refused");
      await owners.getByLabel("Telegram user ID").fill("5577");
      await owners.getByLabel("Name (optional)").fill("Sam");
      await owners.getByRole("button", { name: "Add approval owner" }).click();
      await owners.getByRole("button", { name: "Remove Sam" }).waitFor();
      assert.equal(await owners.getByRole("alert").count(), 0);

      const allow = page.locator("[data-testid=allow-form-slack]");
      await allow.getByTestId("allow-user-id").fill("U05LEE");
      await allow.getByTestId("allow-name").fill("Lee");
      await allow.getByRole("button", { name: "Allow by ID" }).click();
      await card(page, "slack").getByRole("button", { name: "Remove Lee" }).waitFor();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/connectors/slack/allow")).body, { user_id: "U05LEE", name: "Lee" });

      const github = card(page, "github");
      await github.locator("[data-installation='4402']").waitFor();
      await github.getByRole("button", { name: "Disconnect dana-w" }).click();
      await github.getByRole("button", { name: "Disconnect", exact: true }).click();
      await github.locator("[data-installation='4402']").waitFor({ state: "detached" });
      await github.getByLabel("Connect as").selectOption("oauth");
      await github.getByLabel("Access").selectOption("read");
      await auditView(page, "GitHub's installations and sign-in choice");
      await github.getByRole("button", { name: "Connect with Brimly Tessaro Cloud" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/connectors/github/connect-managed")).body, { access: "read", flow: "oauth" });
      noViolations(page);
    },
  },
  {
    name: "connector providers: a machine's Slack channels are searched on that machine",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/slack" });
      await page.locator("[data-testid=connector-target]").selectOption("m-atlas");
      const section = page.locator("[data-testid=connectors][data-machine=m-atlas] [data-testid=machine-slack]");
      await section.getByRole("button", { name: "Channels of Lumen Labs" }).click();
      await section.getByText("#render-farm").waitFor();
      await section.getByRole("searchbox").fill("gen");
      await section.getByRole("searchbox").press("Enter");
      await section.getByText("#render-farm").waitFor({ state: "detached" });
      const sent = await waitForRequest(agent, "GET", "/v1/machines/m-atlas/p/v1/connectors/slack/workspaces/T01/channels");
      assert.deepEqual(sent.query, { q: "gen" });
      assert.equal(await section.getByRole("radio", { name: "People" }).count(), 0, "the people directory is this computer's");
      await auditView(page, "a machine's Slack channels");
      noViolations(page);
    },
  },
  {
    name: "connector providers: a Google Calendar account becomes the default and another is disconnected",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const calendar = card(page, "google_calendar");
      await calendar.getByRole("button", { name: "Make default" }).click();
      await calendar.getByRole("button", { name: "Make default" }).waitFor();
      const rows = calendar.locator(".connector-entry");
      await eventually(
        () => rows.allInnerTexts(),
        (texts) => texts.some((text) => text.startsWith("team@example.com") && text.includes("Default")),
        { what: "team@example.com as the default" },
      );
      await calendar.getByRole("button", { name: "Disconnect dana@example.com" }).click();
      await calendar.getByRole("button", { name: "Disconnect dana@example.com" }).waitFor({ state: "detached" });
      const paths = agent.records().filter((r) => r.event === "http" && r.method === "POST" && r.path.includes("/accounts/")).map((r) => [r.path, r.status]);
      assert.deepEqual(paths, [
        ["/v1/connectors/google_calendar/accounts/team%40example.com/default", 200],
        ["/v1/connectors/google_calendar/accounts/dana%40example.com/disconnect", 200],
      ]);
      await auditView(page, "Google Calendar's accounts");
      noViolations(page);
    },
  },
  {
    name: "connector providers: the Slack page in Arabic runs right to left and passes the audit",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/slack", storage: { "taskhand.lang": "ar" } });
      const panel = page.locator("[data-testid=slack-panel]");
      await panel.getByRole("heading", { name: "مساحات العمل" }).waitFor();
      assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl");
      await panel.getByRole("button", { name: "الأشخاص والقنوات في Lumen Labs" }).click();
      await page.locator("[data-testid=workspace-browser-T01]").getByText("Dana Whitfield", { exact: true }).waitFor();
      await auditView(page, "the Slack page in Arabic");
      noViolations(page);
    },
  },
];
