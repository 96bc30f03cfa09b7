// Connected apps: direct connections sealed for a remote machine, and the managed sign-in pop-up.
import { assert, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";

async function withAgent(t, env) {
  const agent = await t.agent(env);
  t.cleanups.push(agent.stop);
  return agent;
}

/** What the test machine opened from the sealed bodies it received. */
async function openedByMachine(agent) {
  const response = await fetch(`${agent.http}/v1/_fixture/opened`, { headers: { "X-Taskhand-Token": agent.token } });
  return (await response.json()).opened;
}

const card = (page, name) => page.locator(`.connector-card[data-connector=${name}]`);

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
];
