import { join } from "node:path";
import { openPage } from "./page.mjs";

const SIZES = [
  { width: 980, height: 640 },
  { width: 1360, height: 900 },
  { width: 1440, height: 900 },
];

/** The frame in light and dark at the minimum and the default window size. */
export async function takeScreenshots(browser, env, out) {
  const agent = await env.agent();
  try {
    for (const theme of ["light", "dark"]) {
      for (const size of SIZES) {
        const views = [
          { name: "session", hash: "#/s/s_sales_q1" },
          { name: "session-de", hash: "#/s/s_site_nav", storage: { "taskhand.lang": "de" } },
          { name: "session-ar", hash: "#/s/s_site_nav", storage: { "taskhand.lang": "ar" } },
          { name: "settings", hash: "#/settings/general" },
          { name: "welcome", hash: "", action: (page) => page.locator(".nav-primary").click() },
          { name: "settings-large", hash: "#/settings/general", storage: { "tasknest-text-size": "large" } },
          { name: "settings-ar", hash: "#/settings/general", storage: { "taskhand.lang": "ar" } },
          { name: "welcome-zh", hash: "", storage: { "taskhand.lang": "zh" }, action: (page) => page.locator(".nav-primary").click() },
          {
            name: "reconnect",
            hash: "",
            action: (page) => page.evaluate(() => window.dispatchEvent(new CustomEvent("taskhand:api-unauthorized"))),
          },
          { name: "chooser", hash: "#/s/s_site_nav", action: (page) => page.locator("[data-testid=workspace-button]").click() },
        ];
        for (const view of views) {
          // A context of its own per view, so no view inherits another's stored settings.
          const context = await browser.newContext({ viewport: size });
          const page = await openPage(context, env.pageOrigin, { ...agent, token: env.token }, {
            hash: view.hash,
            storage: { "tasknest-theme": theme, ...view.storage },
          });
          if (view.name === "boot") {
            await page.locator("[data-testid=boot-splash]").waitFor();
          } else {
            await page.locator("[data-testid=nav-rail]").waitFor();
          }
          if (view.action) await view.action(page);
          await page.waitForTimeout(400);
          await page.screenshot({ path: join(out, `${view.name}-${theme}-${size.width}x${size.height}.png`) });
          await context.close();
        }
      }
    }
  } finally {
    await agent.stop();
  }
}

/** The start screen, while the agent server is still starting. */
export async function takeBootScreenshots(browser, env, out) {
  const agent = await env.agent({ TASKHAND_FIXTURE_READY_DELAY_MS: "60000" });
  try {
    for (const theme of ["light", "dark"]) {
      const context = await browser.newContext({ viewport: SIZES[0] });
      const page = await openPage(context, env.pageOrigin, { ...agent, token: env.token }, { storage: { "tasknest-theme": theme } });
      await page.locator("[data-testid=boot-splash]").waitFor();
      await page.waitForTimeout(300);
      await page.screenshot({ path: join(out, `boot-${theme}-980x640.png`) });
      await context.close();
    }
  } finally {
    await agent.stop();
  }
}
