// Connected apps: direct connections sealed for a remote machine, and the managed sign-in pop-up.
import { assert, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connectorCard as card, openPage } from "../page.mjs";
import { openedByMachine, received, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "connected apps: a direct connection on a machine leaves the page sealed and the machine opens it",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      await card(page, "gmail").waitFor();
      await auditView(page, "connected apps of this computer");

      await page.locator("[data-testid=connector-target]").selectOption("m-atlas");
      await page.locator("[data-testid=connectors][data-machine=m-atlas]").waitFor();
      const notion = card(page, "notion");
      await notion.waitFor();
      const secret = "ntn_secret_token_8213";
      await notion.locator("input[name=api_key]").fill(secret);
      await notion.getByRole("button", { name: "Connect", exact: true }).click();
      await page.locator(".connector-card[data-connector=notion][data-connected=true]").waitFor();
      await auditView(page, "connected apps of a machine");

      const sent = agent.records().filter((r) => r.event === "http" && r.path === "/v1/machines/m-atlas/connectors/notion/connect-sealed");
      assert.equal(sent.length, 1);
      assert.equal(sent[0].status, 200);
      assert.ok(!agent.records().some((r) => r.path?.endsWith("/notion/connect")), "nothing went the unsealed way");
      const opened = await openedByMachine(agent);
      assert.deepEqual(opened.map((o) => [o.machine, o.payload]), [["m-atlas", { fields: { api_key: secret } }]]);
      noViolations(page);
    },
  },
  {
    name: "connected apps: the managed sign-in on a machine waits for the cloud's grant and ignores other messages",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_CLOUD: "1" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      await page.locator("[data-testid=connector-target]").selectOption("m-atlas");
      const gmail = card(page, "gmail");
      await page.locator("[data-testid=connectors][data-machine=m-atlas] .connector-card[data-connector=gmail]").waitFor();
      const popupOpened = page.waitForEvent("popup");
      await gmail.getByRole("button", { name: "Connect with Brimly Tessaro Cloud" }).click();
      const popup = await popupOpened;
      await popup.locator("#allow").waitFor();
      await gmail.locator("[data-testid=managed-waiting]").waitFor();
      await auditView(page, "a managed connection waiting for its grant");

      // A grant from the page's own origin, not the cloud's, must not end the wait.
      await page.evaluate(() =>
        window.postMessage({ type: "taskhand-managed-grant", connector: "gmail", machine_credential: "forged", broker_user_id: "x" }, "*"),
      );
      await page.waitForTimeout(400);
      const grants = () => agent.records().filter((r) => r.path === "/v1/machines/m-atlas/connectors/gmail/managed-grant-sealed");
      assert.equal(grants().length, 0, "messages of another origin, type or connector are ignored");
      assert.equal(await gmail.getAttribute("data-connected"), "false");

      await popup.locator("#allow").click();
      await page.locator("[data-testid=connectors] .connector-card[data-connector=gmail][data-connected=true]").waitFor();
      assert.equal(grants().length, 1);
      const start = agent.records().filter((r) => r.path === "/_cloud/v1/oauth/google/start");
      assert.equal(start.length, 1);
      assert.equal(start[0].status, 200);
      assert.deepEqual(
        { connector: start[0].body.connector, mode: start[0].body.mode, redirect: start[0].body.redirect, machine_id: start[0].body.machine_id },
        { connector: "gmail", mode: "browser", redirect: t.pageOrigin, machine_id: "m-atlas" },
      );
      const opened = await openedByMachine(agent);
      assert.deepEqual(opened.at(-1).payload, {
        form: { connector: "gmail", email: "dana@example.com" },
        machine_credential: "mc-fixture-7781",
        broker_user_id: "bu-fixture-42",
      });
      await auditView(page, "a machine's connected apps after a managed connection");
      noViolations(page);
    },
  },
  {
    name: "connected apps: a machine whose sealing key is not 32 bytes shows the failure and sends nothing",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const shortKey = Buffer.alloc(31, 7).toString("base64");
      await page.route("**/v1/machines", async (route) => {
        const reply = await route.fetch();
        const body = await reply.json();
        body.machines = body.machines.map((m) => ({ ...m, seal_pubkey: shortKey }));
        await route.fulfill({ response: reply, json: body });
      });
      await page.locator("[data-testid=connector-target]").selectOption("m-atlas");
      const notion = page.locator("[data-testid=connectors][data-machine=m-atlas] .connector-card[data-connector=notion]");
      await notion.waitFor();
      await notion.locator("input[name=api_key]").fill("ntn_secret_token_1104");
      await notion.getByRole("button", { name: "Connect", exact: true }).click();
      await notion.getByRole("alert").filter({ hasText: "bad sealing key" }).waitFor();
      assert.equal(await notion.getByRole("button", { name: "Connect", exact: true }).isEnabled(), true, "the card is not left busy");
      assert.deepEqual(received(agent, "POST", /connect-sealed$/), [], "nothing was sent");
      await auditView(page, "a machine's connected apps after a bad sealing key");
      noViolations(page);
    },
  },
  {
    name: "connected apps: moving a connection delegates, copies its profiles to the machine and forgets it here; a refusal names its reason",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const slack = card(page, "slack");
      await slack.locator(".connector-move").waitFor();
      await slack.locator(".connector-move").getByRole("button", { name: "Move" }).click();
      await slack
        .getByRole("alert")
        .filter({ hasText: "Slack renews its sign-in through Brimly Tessaro Cloud, which this machine can't do yet — it can't move." })
        .waitFor();
      await auditView(page, "a connection that cannot move");

      const gmail = card(page, "gmail");
      await gmail.locator(".connector-move").getByRole("button", { name: "Move" }).click();
      const confirm = gmail.getByRole("group", { name: "Move" });
      await confirm.getByText("Move Gmail to Atlas workstation?", { exact: false }).waitFor();
      await auditView(page, "the confirmation of a move");
      await confirm.getByRole("button", { name: "Move" }).click();
      await page.locator(".connector-card[data-connector=gmail][data-connected=false]").waitFor();
      const steps = agent
        .records()
        .filter((r) => r.event === "http" && r.method === "POST" && /connectors\/gmail\/(delegate|forget-local)$|m-atlas\/secrets$/.test(r.path))
        .map((r) => [r.path, r.body]);
      assert.deepEqual(steps, [
        // The recorder hides key-looking values; the machine's key was sent.
        ["/v1/connectors/gmail/delegate", { seal_pubkey: "<redacted>" }],
        ["/v1/machines/m-atlas/secrets", { profiles: ["gmail-dana"] }],
        ["/v1/connectors/gmail/forget-local", {}],
      ]);
      noViolations(page);
    },
  },
];
