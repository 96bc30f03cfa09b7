// Cloud records (connections, people, subscriptions, GitHub configurations) and keys sent sealed to a machine.
import { createHash } from "node:crypto";
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { openedByMachine, received, waitForRequest, withAgent } from "../received.mjs";

const sha256 = (text) => createHash("sha256").update(text).digest("hex");

// In cloud mode the page reaches the stand-in cloud base on the development server directly.
const CLOUD = { TASKHAND_FIXTURE_CLOUD: "1" };
const cloudCard = (page, id) => page.locator(`[data-cloud-connection=${id}]`);

export const tests = [
  {
    name: "cloud records: a key typed for a machine leaves the page sealed and the machine opens it",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const keys = page.locator("[data-testid=secrets-m-atlas]");
      await keys.locator("[data-secret=openai]").waitFor();
      const value = "gsk_live_value_5521";
      const form = keys.locator("[data-testid=sealed-copy]");
      await form.getByLabel("Key profile").fill("provider:groq");
      await form.getByLabel("Key", { exact: true }).fill(value);
      await form.getByLabel("Key", { exact: true }).press("Enter");
      await keys.locator('[data-secret="provider:groq"]').waitFor();
      assert.equal(await form.getByLabel("Key", { exact: true }).inputValue(), "", "the typed key leaves the form once sent");

      const sent = received(agent, "POST", "/v1/machines/m-atlas/secrets");
      assert.equal(sent.length, 1);
      assert.deepEqual(sent[0].body.profiles, ["provider:groq"]);
      assert.deepEqual(sent[0].body.hashes, { "provider:groq": sha256(JSON.stringify(value)) });
      assert.ok(!JSON.stringify(agent.records()).includes(value), "the key never travels in the clear");
      const opened = await openedByMachine(agent);
      assert.deepEqual(opened.map((o) => [o.machine, o.payload]), [["m-atlas", { profiles: { "provider:groq": value } }]]);
      await auditView(page, "a machine's keys after a sealed copy");
      noViolations(page);
    },
  },
  {
    name: "cloud records: routing and delegation reach the cloud with their bodies, a refusal shows its status, holders and a revoke",
    async run(t) {
      const agent = await withAgent(t, CLOUD);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/connectors" });
      const slack = cloudCard(page, "c-slack-acme");
      await slack.getByText("Its events are handled in the cloud.").waitFor();
      await auditView(page, "connected apps with the cloud account's records");

      const routing = slack.locator("[data-testid=cloud-routing]");
      await routing.getByLabel("Machine").selectOption("m-atlas");
      await routing.getByLabel("Persona").selectOption("researcher");
      await routing.getByRole("button", { name: "Save routing" }).click();
      await routing.getByRole("status").getByText("Routing saved.").waitFor();
      await slack.getByText("Its events go to Atlas workstation.").waitFor();
      const routed = await waitForRequest(agent, "POST", "/_cloud/v1/connections/c-slack-acme/routing");
      assert.equal(routed.status, 200, "the cloud base took the bearer");
      assert.deepEqual(routed.body, { scope: "T0ACME", machine_id: "m-atlas", persona: "researcher" });

      await routing.getByLabel("Scope").fill("T0OTHER");
      await routing.getByLabel("Scope").press("Enter");
      await routing.getByRole("alert").getByText("http 422").waitFor();
      assert.equal(await routing.getByRole("status").count(), 0, "a refusal is not reported as saved");

      const github = cloudCard(page, "c-github-lumen");
      await github.getByText("No machine holds it.").waitFor();
      await github.locator("[data-testid=cloud-delegate]").getByRole("button", { name: "Delegate" }).click();
      await github.getByRole("status").getByText("The cloud service accepted the delegation to Atlas workstation.").waitFor();
      await github.locator("[data-holder=h-m-atlas]").waitFor();
      const delegated = received(agent, "POST", "/_cloud/v1/connections/c-github-lumen/delegate");
      assert.deepEqual(delegated.map((r) => [r.status, r.body.machine_id]), [[200, "m-atlas"]]);
      assert.ok(!(await page.locator("[data-testid=cloud-connections]").innerText()).includes("mc-delegated-5310"), "the machine's credential is not shown");
      await auditView(page, "a cloud connection delegated to a machine");

      await github.getByRole("button", { name: "Remove Atlas workstation" }).click();
      await github.getByText("No machine holds it.").waitFor();
      assert.equal((await waitForRequest(agent, "DELETE", "/_cloud/v1/connections/c-github-lumen/holders/h-m-atlas")).status, 200);

      await github.getByRole("button", { name: "Revoke lumen-labs on GitHub" }).click();
      await github.getByRole("group", { name: /Every machine loses this connection/ }).getByRole("button", { name: "Revoke" }).click();
      await eventually(() => github.count(), (n) => n === 0, { what: "revoked connection gone" });
      assert.equal((await waitForRequest(agent, "POST", "/v1/cloud/connections/c-github-lumen/revoke")).status, 200);
      noViolations(page);
    },
  },
  {
    name: "cloud records: people of a Slack connection added and removed, a subscription dropped",
    async run(t) {
      const agent = await withAgent(t, CLOUD);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/slack" });
      const people = cloudCard(page, "c-slack-acme").locator("[data-testid=cloud-people]");
      await people.locator("[data-member=U0DANA]").waitFor();
      assert.equal(await page.locator("[data-cloud-connection=c-github-lumen]").count(), 0, "the Slack section shows Slack's connections only");
      await auditView(page, "Slack settings with the cloud account's records");

      await people.getByLabel("Member ID").fill("U0LEE");
      await people.getByLabel("Name (optional)").fill("Lee Park");
      await people.getByRole("button", { name: "Add person" }).click();
      await people.locator("[data-member=U0LEE]").waitFor();
      assert.equal(await people.getByLabel("Member ID").inputValue(), "");
      assert.deepEqual((await waitForRequest(agent, "POST", "/_cloud/v1/people")).body, { connector: "slack", scope: "T0ACME", member: "U0LEE", name: "Lee Park" });
      const read = received(agent, "GET", "/_cloud/v1/people").at(-1);
      assert.deepEqual(read.query, { connector: "slack", scope: "T0ACME" });

      await people.getByLabel("Member ID").fill("U0DANA");
      await people.getByRole("button", { name: "Add person" }).click();
      await people.getByRole("alert").getByText("http 409").waitFor();

      await people.getByRole("button", { name: "Remove Lee Park" }).click();
      await eventually(() => people.locator("[data-member=U0LEE]").count(), (n) => n === 0, { what: "person removed" });
      assert.deepEqual((await waitForRequest(agent, "POST", "/_cloud/v1/people/remove")).body, { connector: "slack", scope: "T0ACME", member: "U0LEE" });

      const subscriptions = page.locator("[data-testid=cloud-subscriptions]");
      await subscriptions.getByRole("button", { name: "Remove #deploys" }).click();
      await subscriptions.getByText("No subscriptions.").waitFor();
      assert.deepEqual(received(agent, "GET", "/_cloud/v1/subscriptions")[0].query, { connector: "slack" });
      assert.deepEqual((await waitForRequest(agent, "POST", "/_cloud/v1/subscriptions/remove")).body, { source: "slack:T0ACME:C0DEPLOYS" });
      noViolations(page);
    },
  },
  {
    name: "cloud records: a GitHub configuration refused for a held repository names its holder; edits send only what changed",
    async run(t) {
      const agent = await withAgent(t, CLOUD);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/github" });
      const group = page.locator("[data-testid=github-configurations]");
      const deploy = group.locator("[data-configuration=site-deploy]");
      await deploy.waitFor();
      await auditView(page, "GitHub settings with the cloud's configurations");

      const form = group.locator("[data-testid=new-configuration]");
      await form.getByLabel("Name").fill("site-preview");
      await form.getByLabel("Repository").fill("lumen-labs/site");
      await form.getByRole("button", { name: "Add configuration" }).click();
      const alert = form.getByRole("alert");
      await alert.getByText("This repository is already configured.").waitFor();
      assert.equal(await alert.locator("[data-testid=held-by]").innerText(), "Held by site-deploy.");
      assert.equal(await form.getByLabel("Name").inputValue(), "site-preview", "a refused form keeps what was typed");
      await auditView(page, "a refused GitHub configuration");

      await form.getByLabel("Repository").fill("lumen-labs/preview");
      await form.getByRole("button", { name: "Add configuration" }).click();
      await group.locator("[data-configuration=site-preview]").waitFor();
      assert.deepEqual((await waitForRequest(agent, "POST", "/_cloud/v1/configurations")).body, {
        name: "site-preview",
        repository: "lumen-labs/preview",
        branch: "",
        connector: "github",
      });

      const save = deploy.getByRole("button", { name: "Save changes" });
      assert.equal(await save.isDisabled(), true, "nothing to save before an edit");
      await deploy.getByLabel("Branch").fill("release");
      await save.click();
      await eventually(() => deploy.getByLabel("Branch").inputValue(), (v) => v === "release", { what: "edited branch kept" });
      assert.deepEqual((await waitForRequest(agent, "POST", "/_cloud/v1/configurations/site-deploy/edit")).body, { branch: "release" });

      const preview = group.locator("[data-configuration=site-preview]");
      await preview.getByRole("button", { name: "Delete site-preview" }).click();
      await preview.getByRole("button", { name: "Delete", exact: true }).click();
      await eventually(() => preview.count(), (n) => n === 0, { what: "configuration deleted" });
      assert.equal((await waitForRequest(agent, "DELETE", "/_cloud/v1/configurations/site-preview")).status, 200);
      noViolations(page);
    },
  },
  {
    name: "cloud records: signed in on the desktop, the account lists the cloud's connections through the agent server and revokes one",
    async run(t) {
      const agent = await withAgent(t);
      // The development server finishes a browser sign-in shortly after it was asked for.
      const headers = { "X-Taskhand-Token": agent.token };
      await fetch(`${agent.http}/v1/cloud/login`, { method: "POST", headers });
      const status = () => fetch(`${agent.http}/v1/cloud/status`, { headers }).then((r) => r.json());
      await eventually(status, (s) => s.signed_in === true, { what: "signed in" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/account", storage: { "taskhand.lang": "ar" } });
      const slack = cloudCard(page, "c-slack-acme");
      await slack.waitFor();
      assert.equal(await page.locator("html").getAttribute("dir"), "rtl");
      assert.equal(received(agent, "GET", "/v1/cloud/connections").length > 0, true, "read through the agent server's cloud proxy");
      assert.equal(received(agent, "GET", "/_cloud/v1/connections").length, 0);
      await auditView(page, "the account's cloud connections, right to left");

      await slack.getByRole("button", { name: "إبطال Acme on Slack" }).press("Enter");
      await slack.getByRole("group").getByRole("button", { name: "إبطال", exact: true }).press("Enter");
      await eventually(() => slack.count(), (n) => n === 0, { what: "revoked connection gone" });
      assert.equal((await waitForRequest(agent, "POST", "/v1/cloud/connections/c-slack-acme/revoke")).status, 200);
      noViolations(page);
    },
  },
];
