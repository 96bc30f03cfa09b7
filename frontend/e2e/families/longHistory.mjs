// A long session: its history is drawn from the end so the composer is usable at once, and
// earlier messages are drawn as the user scrolls back, without moving what is on screen.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

export const tests = [
  {
    name: "long history: 5,000 messages open at their end, earlier ones appear on scrolling back without a jump",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_LONG_HISTORY: "5000x300" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_long_history" });
      await page.locator("[data-testid=assistant-message]", { hasText: "Answer 2500." }).waitFor();
      const rows = () => page.locator("[data-testid=history] > .history-item").count();
      const drawn = await rows();
      assert.ok(drawn > 0 && drawn < 200, `only the end of the history is drawn (${drawn} rows)`);
      assert.equal(await page.locator("[data-testid=composer-input]").isEditable(), true);
      await auditView(page, "a long history");

      // The rows drawn keep their place on screen while the rows before them are added.
      await page.locator("[data-testid=history] > .history-item").first().evaluate((row) => row.setAttribute("data-marker", ""));
      const top = () => page.locator("[data-marker]").evaluate((row) => row.getBoundingClientRect().top);
      const before = await top();
      await page.locator("[data-testid=earlier-messages]").evaluate((button) => button.click());
      await eventually(rows, (count) => count > drawn, { what: "earlier rows drawn" });
      const after = await top();
      assert.ok(Math.abs(after - before) < 2, `the rows on screen did not move (${before} to ${after})`);

      // Scrolling to the top keeps drawing earlier rows.
      const list = page.locator("[data-testid=history]");
      const more = await rows();
      await list.evaluate((e) => (e.scrollTop = 0));
      await eventually(rows, (count) => count > more, { what: "rows drawn while scrolling back" });
      noViolations(page);
    },
  },
];
