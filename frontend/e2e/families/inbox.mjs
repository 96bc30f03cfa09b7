// The inbox across machines against the development agent server's canned items.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { openPage } from "../page.mjs";

async function openInbox(t) {
  const agent = await t.agent();
  t.cleanups.push(agent.stop);
  const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/inbox" });
  await page.locator("[data-testid=inbox-item]").first().waitFor();
  return { agent, page };
}

const item = (page, id) => page.locator(`[data-testid=inbox-item][data-item-id=${id}]`);
const resolutions = (agent) =>
  agent
    .records()
    .filter((r) => r.event === "http" && r.method === "POST" && r.path.endsWith("/resolve"))
    .map((r) => [r.path, r.body.resolution]);

export const tests = [
  {
    name: "the inbox merges every machine's items by time and grants a remote folder on that machine",
    async run(t) {
      const { agent, page } = await openInbox(t);
      await eventually(() => page.locator("[data-testid=inbox-item]").count(), (n) => n === 10, { what: "all items" });
      const ids = await page.locator("[data-testid=inbox-item]").evaluateAll((els) => els.map((el) => el.dataset.itemId));
      assert.deepEqual(ids.slice(0, 4), ["in_approval", "in_render_dir", "in_review", "in_worker"]);
      const remote = item(page, "in_render_dir");
      assert.match(await remote.innerText(), /Atlas workstation[\s\S]*\/srv\/render\/out/);
      await auditView(page, "the inbox view");
      await remote.getByRole("button", { name: "Grant access" }).click();
      await remote.waitFor({ state: "detached" });
      assert.deepEqual(resolutions(agent), [
        ["/v1/machines/m-atlas/p/v1/inbox/in_render_dir/resolve", '{"granted":true,"path":"/srv/render/out","writable":true}'],
      ]);
      assert.equal(new URL(page.url()).hash, "#/inbox");
      noViolations(page);
    },
  },
  {
    name: "inbox answers: task rule, reviewer override with its worker call, several questions, team plan, dismissal and a failed request",
    async run(t) {
      const { agent, page } = await openInbox(t);
      await item(page, "in_approval").getByRole("button", { name: "Always for this task" }).click();
      assert.equal(await item(page, "in_review").getByRole("button", { name: "Always for this task" }).count(), 0);
      await item(page, "in_review").getByRole("button", { name: "Allow" }).click();
      const question = item(page, "in_question");
      await question.getByRole("textbox").first().fill("The week of 20 April");
      await question.getByRole("button", { name: "Answer" }).click();
      const plan = item(page, "in_plan");
      await plan.getByRole("checkbox", { name: "Writer" }).uncheck();
      await plan.getByRole("checkbox", { name: "Let the team chat" }).check();
      await plan.getByRole("button", { name: "Approve" }).click();
      await item(page, "in_reminder").getByRole("button", { name: "Dismiss" }).click();
      await eventually(() => resolutions(agent).length, (n) => n === 6, { what: "six resolutions" });
      assert.deepEqual(Object.fromEntries(resolutions(agent).map(([path, resolution]) => [path.split("/")[3], resolution])), {
        in_approval: "always_task",
        in_review: "allow",
        in_worker: "allow",
        in_question: '{"Dates":"The week of 20 April","Budget":"__vyx_skip__"}',
        in_plan: '{"approved":true,"feedback":"","enable_chat":true,"members":[{"name":"Venue scout"},{"name":"Travel planner"}]}',
        in_reminder: "seen",
      });
      await item(page, "in_worker").waitFor({ state: "detached" });

      await page.route("**/v1/inbox/in_tool/resolve", (route) => route.fulfill({ status: 500, contentType: "application/json", body: "{}" }));
      await item(page, "in_tool").getByRole("button", { name: "Install" }).click();
      await item(page, "in_tool").getByRole("alert").getByText("Request failed").waitFor();
      await auditView(page, "the inbox with a failed answer");
    },
  },
];
