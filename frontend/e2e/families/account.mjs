// The cloud account view: signing out, and the status it keeps reading.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";

export const tests = [
  {
    name: "account: signing out through the agent server, and the privacy page in the interface language",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/account",
        storage: { "vyx.cloud.org": "org_personal", "taskhand.lang": "de" },
        answers: { ...DEFAULT_ANSWERS, account_authenticate: { ok: true, code: "fixture-code" } },
      });
      const account = page.locator("[data-testid=account]");
      await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "false", { what: "status read" });
      await account.getByRole("button", { name: "Anmelden", exact: true }).click();
      await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "true", { what: "signed in", timeout: 10_000 });
      await auditView(page, "the signed-in account");

      await page.locator("[data-testid=sign-out]").click();
      await eventually(() => account.getAttribute("data-signed-in"), (s) => s === "false", { what: "signed out" });
      assert.equal(agent.records().filter((r) => r.path === "/v1/cloud/logout").length, 1);
      assert.equal(await page.evaluate(() => localStorage.getItem("vyx.cloud.org")), null, "the organisation goes with the sign-out");

      const reads = () => agent.records().filter((r) => r.path === "/v1/cloud/status").length;
      const before = reads();
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("helpmate:cloud-changed")));
      await eventually(reads, (n) => n > before, { what: "a read on an account change" });

      // No shell opener in this stub: the page opens a new tab, answered here instead of the web.
      await t.context.route("https://brimly.example/**", (route) => route.fulfill({ contentType: "text/html", body: "<title>Privacy</title>" }));
      const opened = t.context.waitForEvent("page");
      await account.getByRole("button", { name: "Datenschutzerklärung" }).click();
      const tab = await opened;
      await tab.waitForLoadState();
      assert.equal(tab.url().replace(/\/$/, ""), "https://brimly.example/de/privacy");
      await tab.close();
      noViolations(page);
    },
  },
];
