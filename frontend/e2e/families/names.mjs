// Keys and ids from the agent server read as names, in the interface language.
import { auditView } from "../axe.mjs";
import { assert, noViolations } from "../assert.mjs";
import { connected, rail } from "../conversation.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

async function openIn(t, language, hash) {
  const agent = await withAgent(t);
  const page = await openPage(t.context, t.pageOrigin, agent, { hash, storage: { "taskhand.lang": language } });
  await page.locator("[data-testid=nav-rail]").waitFor();
  return page;
}
const pane = (page, name) => rail(page).locator(`[role=tab][data-pane=${name}]`).click();

export const tests = [
  {
    name: "the session panes name board states, team figures, model settings and connectors",
    async run(t) {
      const page = await openIn(t, "de", "#/s/s_site_nav");
      await connected(page);
      const board = rail(page).locator("[data-testid=board]");
      await board.locator(".board-column h3").first().waitFor();
      assert.deepEqual(await board.locator(".board-column h3").allInnerTexts(), ["Offen", "In Arbeit", "Erledigt"]);
      await board.locator("[data-item-id=T-2]").click();
      await rail(page).locator("[data-testid=board-transition] option").first().waitFor({ state: "attached" });
      const states = await rail(page).locator("[data-testid=board-transition] option").allInnerTexts();
      assert.deepEqual(states, ["Offen", "In Arbeit", "Erledigt"]);

      await pane(page, "team");
      const team = rail(page).locator("[data-testid=team]");
      await team.locator("[data-testid=team-lead]").waitFor();
      const shown = await team.innerText();
      assert.match(shown, /Builder · arbeitet/);
      assert.match(shown, /Werkzeugaufrufe\s*12/);
      assert.match(shown, /Tokens\s*18\.240/);
      for (const raw of ["tool_calls", "in_progress", "Lead: Lead", "working"]) assert.ok(!shown.includes(raw), `no ${raw} in ${shown}`);
      await auditView(page, "the team pane");

      await pane(page, "settings");
      const settings = rail(page).locator("[data-testid=session-settings]");
      await settings.getByRole("spinbutton", { name: "Kontextgröße" }).waitFor();
      await settings.getByRole("checkbox", { name: "Nachdenken" }).waitFor();

      await pane(page, "access");
      await rail(page).getByRole("switch", { name: "GitHub" }).or(rail(page).getByRole("checkbox", { name: "GitHub" })).waitFor();
      noViolations(page);
    },
  },
  {
    name: "the activity log, routines, inbox routing and machine keys read by name",
    async run(t) {
      const page = await openIn(t, "en", "#/settings/customization");
      const audit = page.locator("[data-testid=audit]");
      await audit.locator(".audit-event").first().waitFor();
      const log = await audit.innerText();
      assert.match(log, /Tool\s+npm test · run_command · Fix the site navigation/);
      assert.match(log, /Connected app/);
      assert.ok(!/s_site_nav|tool_call/.test(log), log);
      await auditView(page, "the activity log");

      const nav = page.locator("[data-testid=nav-rail]");
      await nav.getByRole("button", { name: "Routines" }).click();
      await page.getByText("Last run: finished").waitFor();

      await nav.getByRole("button", { name: "Inbox" }).click();
      const routing = page.locator("[data-testid=inbox-routing]");
      await routing.getByText("Inbox “default” goes to #ops, for team").waitFor();
      await routing.getByText("“Fix the site navigation” follows #design").waitFor();

      await nav.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("button", { name: "Machines" }).click();
      await page.getByRole("button", { name: "Delete OpenAI" }).waitFor();
      noViolations(page);
    },
  },
];
