import { join } from "node:path";
import { openPage } from "./page.mjs";

/** A turn waiting for an approval and the finished turn, in both themes. */
export async function takeConversationScreenshots(browser, env, out) {
  for (const theme of ["light", "dark"]) {
    for (const size of [{ width: 980, height: 640 }, { width: 1360, height: 900 }]) {
      for (const lang of ["en", "ar"]) {
        // A fresh server each time, so every picture shows one turn.
        const agent = await env.agent({ TASKHAND_FIXTURE_STREAM_MS: "2" });
        try {
          const context = await browser.newContext({ viewport: size });
          const page = await openPage(context, env.pageOrigin, { ...agent, token: env.token }, {
            hash: "#/s/s_weekly_brief",
            storage: { "tasknest-theme": theme, "taskhand.lang": lang },
          });
          await page.locator("[data-testid=conversation][data-connection=connected]").waitFor();
          await page.locator("[data-testid=composer-input]").fill("Check what is in the workspace");
          await page.keyboard.press("Enter");
          await page.locator("[data-testid=approval-card]").waitFor();
          await page.waitForTimeout(300);
          const suffix = `${lang === "en" ? "" : `-${lang}`}-${theme}-${size.width}x${size.height}`;
          await page.screenshot({ path: join(out, `turn-approval${suffix}.png`) });
          await page.locator("[data-testid=approve-once]").click();
          await page.locator("[data-testid=send-button]").waitFor();
          await page.locator("[data-testid=tool-card]").last().locator("summary").click();
          await page.waitForTimeout(300);
          await page.screenshot({ path: join(out, `turn-done${suffix}.png`) });
          await context.close();
        } finally {
          await agent.stop();
        }
      }
    }
  }
}
