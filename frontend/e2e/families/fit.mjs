// Every label readable at the smallest window in the longest languages; the panes fold away
// when the conversation would get too narrow, and open over it until Escape or the toggle.
import { auditView } from "../axe.mjs";
import { assert, noViolations } from "../assert.mjs";
import { connected, rail } from "../conversation.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

const SMALLEST = { width: 980, height: 640 };

// Labels cut by their box: more text than room, in the header's actions and the composer's chips.
const cutLabels = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".conversation-header button, .conversation-header select, .composer-bar .chip, .composer-bar .chip > span")]
      .filter((e) => e.scrollWidth > e.clientWidth + 1)
      .map((e) => e.textContent?.trim()),
  );

export const tests = [
  {
    name: "fit: at the smallest window the panes fold away and open over the conversation until Escape, and no label is cut in German or Arabic",
    async run(t) {
      const agent = await withAgent(t);
      for (const language of ["de", "ar"]) {
        const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav", storage: { "taskhand.lang": language } });
        await page.setViewportSize(SMALLEST);
        await connected(page);
        await page.locator("[data-testid=context-size]").waitFor();
        assert.equal(await rail(page).count(), 0, `${language}: panes folded`);
        assert.deepEqual(await cutLabels(page), [], language);
        const conversationWidth = await page.locator("[data-testid=conversation]").evaluate((e) => e.getBoundingClientRect().width);

        const toggle = page.locator("[data-testid=toggle-rail]");
        assert.equal(await toggle.getAttribute("aria-pressed"), "false");
        await toggle.click();
        await rail(page).waitFor();
        assert.match(await rail(page).getAttribute("class"), /floating/);
        const after = await page.locator("[data-testid=conversation]").evaluate((e) => e.getBoundingClientRect().width);
        assert.equal(after, conversationWidth, "the conversation keeps its width");
        await auditView(page, `the folded panes opened in ${language}`);

        // Escape from inside the panes closes them, the focus back on the control that opened them.
        await rail(page).locator("[role=tab]").first().focus();
        await page.keyboard.press("Escape");
        await rail(page).waitFor({ state: "detached" });
        assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-testid")), "toggle-rail", `${language}: focus on the toggle`);
        assert.equal(await toggle.getAttribute("aria-pressed"), "false");
        await page.keyboard.press("Enter");
        await rail(page).waitFor();
        await toggle.click();
        await rail(page).waitFor({ state: "detached" });

        // Wide enough again, the panes come back beside the conversation.
        await page.setViewportSize({ width: 1440, height: 900 });
        await rail(page).waitFor();
        assert.doesNotMatch(await rail(page).getAttribute("class"), /floating/);
        noViolations(page);
      }
    },
  },
];
