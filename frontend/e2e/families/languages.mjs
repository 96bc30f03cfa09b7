// Choosing the interface language: its texts load when chosen and the document follows.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";

export const tests = [
  {
    name: "languages: choosing German, then Arabic, then English again switches texts and direction",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/appearance" });
      const choice = page.locator("[data-testid=language-choice]");
      await choice.waitFor();
      const shown = () =>
        page.evaluate(() => ({
          lang: document.documentElement.lang,
          dir: document.documentElement.dir,
          newSession: document.querySelector(".nav-primary")?.textContent?.trim(),
        }));
      const cases = [
        { code: "de", dir: "ltr", newSession: "Neue Sitzung" },
        { code: "ar", dir: "rtl", newSession: "جلسة جديدة" },
        { code: "en", dir: "ltr", newSession: "New session" },
      ];
      for (const { code, dir, newSession } of cases) {
        await choice.selectOption(code);
        await eventually(shown, (s) => s.lang === code && s.dir === dir && s.newSession === newSession, {
          what: `the page in ${code}`,
        });
        await auditView(page, `appearance settings in ${code}`);
      }
      assert.equal(await page.evaluate(() => window.localStorage.getItem("taskhand.lang")), "en");
      noViolations(page);
    },
  },
];
