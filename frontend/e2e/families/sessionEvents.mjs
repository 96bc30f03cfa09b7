// Session events that ask the user for something beyond a card: trusting a workspace's commands,
// and a saved memory that can be forgotten again.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { openSession } from "../conversation.mjs";
import { received, waitForRequest } from "../received.mjs";

export const tests = [
  {
    name: "a session that needs its commands trusted is answered from the banner",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav", { TASKHAND_FIXTURE_COMMAND_TRUST: "1" });
      const banner = page.locator("[data-testid=command-trust]");
      await banner.waitFor();
      await auditView(page, "the command trust banner");
      await banner.getByRole("button", { name: "Trust this workspace" }).click();
      const sent = await waitForRequest(agent, "POST", "/v1/workspaces/trust");
      assert.match(sent.body.path, /\/projects\/brimly-site$/);
      assert.equal(sent.body.trusted, true);
      await banner.waitFor({ state: "detached" });
      noViolations(page);
    },
  },
  {
    name: "a saved memory shows what it replaced and can be forgotten by its id",
    async run(t) {
      const { agent, page } = await openSession(t, "s_weekly_brief");
      await page.locator("[data-testid=composer-input]").fill("Remember where the reports live");
      await page.keyboard.press("Enter");
      const card = page.locator("[data-testid=memory-card]");
      await card.waitFor();
      assert.match(await card.innerText(), /Quarterly reports live in ~\/Reports\.[\s\S]*Replaces: Quarterly reports live in ~\/Documents\/quarterly-report\./);
      await auditView(page, "the memory card");
      await card.getByRole("button", { name: "Forget" }).click();
      await card.getByRole("status").getByText("Forgotten.").waitFor();
      await eventually(() => received(agent, "DELETE", "/v1/memory/3").length, (n) => n === 1, { what: "forgotten" });
      noViolations(page);
    },
  },
];
