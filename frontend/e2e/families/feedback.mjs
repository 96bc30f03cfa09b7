// Controls that say what happened: a reveal that failed, a history still on its way, the
// version before the shell has told it.
import { auditView } from "../axe.mjs";
import { assert, noViolations } from "../assert.mjs";
import { connected, openSession, rail } from "../conversation.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";


export const tests = [
  {
    name: "feedback: Reveal in the files pane says when the file could not be shown",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await page.route("**/artifacts/reveal", (route) => route.fulfill({ status: 500, contentType: "application/json", body: "{}" }));
      await rail(page).locator("[role=tab][data-pane=artifacts]").click();
      await rail(page).getByRole("button", { name: "Reveal menu-fix.md" }).click();
      await rail(page).getByRole("alert").getByText("Could not show menu-fix.md in its folder.").waitFor();
      await auditView(page, "the files pane after a failed reveal");
      await page.unroute("**/artifacts/reveal");
      await rail(page).getByRole("button", { name: "Reveal menu-fix.md" }).click();
      await rail(page).locator("[data-testid=reveal-failed]").waitFor({ state: "detached" });
      noViolations(page);
    },
  },
  {
    name: "feedback: a session's history shows a loading state, never the empty note, and the version no placeholder",
    async run(t) {
      const agent = await withAgent(t);
      // Everything the version and the conversation ever show, from the first frame on.
      await t.context.addInitScript(() => {
        window.__shown = [];
        document.addEventListener("DOMContentLoaded", () =>
          new MutationObserver(() => {
            const version = document.querySelector("[data-testid=nav-version]")?.textContent ?? "";
            window.__shown.push(`${version}|${document.querySelector("[data-testid=conversation]")?.textContent ?? ""}`);
          }).observe(document.body, { subtree: true, childList: true, characterData: true }),
        );
      });
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/s/s_site_nav",
        answers: { ...DEFAULT_ANSWERS, app_version: { __after_ms__: 1500, value: "1.0.6" } },
      });
      await connected(page);
      await page.route("**/v1/sessions/s_sales_q1/messages", async (route) => {
        await new Promise((done) => setTimeout(done, 800));
        await route.continue();
      });
      await page.locator("[data-session-id=s_sales_q1]").click();
      await page.locator("[data-testid=history-loading]").waitFor();
      await auditView(page, "the conversation while its history loads");
      await page.locator("[data-testid=history-loading]").waitFor({ state: "detached" });
      await page.locator("[data-testid=nav-version]").getByText("1.0.6").waitFor();
      const shown = await page.evaluate(() => window.__shown);
      assert.ok(!shown.some((s) => s.includes("This conversation has no messages yet.")), "no empty note for a session with history");
      assert.ok(!shown.some((s) => s.startsWith("1.0.0|")), "no placeholder version");
      noViolations(page);
    },
  },
];
