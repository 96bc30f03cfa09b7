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
  {
    name: "the context chip opens the tokens used so far, summed per model",
    async run(t) {
      const { page } = await openSession(t, "s_sales_q1");
      await page.locator("[data-testid=composer-input]").fill("Summarise it again");
      await page.keyboard.press("Enter");
      await page.locator("[data-testid=approval-card]").waitFor();
      await page.locator("[data-testid=approve-once]").click();
      await page.locator("[data-testid=send-button]").waitFor();
      const chip = page.locator("[data-testid=context-size]");
      await chip.click();
      const row = page.locator("[data-testid=usage-by-model] tr[data-model='qwen3:8b']");
      await row.waitFor();
      const cells = (await row.locator("th, td").allInnerTexts()).map((c) => c.trim());
      assert.equal(cells[0], "Qwen3 8B");
      // The history's 812 input tokens and the 1,240 of each of the new turn's two replies add up.
      assert.equal(cells[1], "3.3k");
      assert.equal(await chip.getAttribute("aria-expanded"), "true");
      await auditView(page, "the usage per model");
      await chip.press("Escape");
      await page.locator("[data-testid=usage-by-model]").waitFor({ state: "detached" });
      noViolations(page);
    },
  },
];
