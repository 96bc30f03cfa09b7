import { join } from "node:path";
import { openPage } from "./page.mjs";

const SIZES = [
  { width: 980, height: 640 },
  { width: 1360, height: 900 },
];

/** The frame in light and dark at the minimum and the default window size. */
export async function takeScreenshots(browser, env, out) {
  const agent = await env.agent();
  try {
    for (const theme of ["light", "dark"]) {
      for (const size of SIZES) {
        const context = await browser.newContext({ viewport: size });
        const views = [
          { name: "session", hash: "#/s/s_sales_q1" },
          { name: "settings", hash: "#/settings/general" },
          { name: "welcome", hash: "", action: (page) => page.locator(".nav-primary").click() },
          { name: "settings-large", hash: "#/settings/general", storage: { "tasknest-text-size": "large" } },
          { name: "settings-ar", hash: "#/settings/general", storage: { "taskhand.lang": "ar" } },
          { name: "welcome-zh", hash: "", storage: { "taskhand.lang": "zh" }, action: (page) => page.locator(".nav-primary").click() },
          { name: "chooser", hash: "#/s/s_site_nav", action: (page) => page.locator("[data-testid=workspace-button]").click() },
        ];
        for (const view of views) {
          const page = await openPage(context, env.pageOrigin, { ...agent, token: env.token }, {
            hash: view.hash,
            storage: { "tasknest-theme": theme, ...view.storage },
          });
          await page.locator("[data-testid=nav-rail]").waitFor();
          if (view.action) await view.action(page);
          await page.waitForTimeout(400);
          await page.screenshot({ path: join(out, `${view.name}-${theme}-${size.width}x${size.height}.png`) });
          await page.close();
        }
        await context.close();
      }
    }
  } finally {
    await agent.stop();
  }
}
