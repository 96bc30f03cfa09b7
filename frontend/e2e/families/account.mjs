// The cloud account view: signing out, and the status it keeps reading.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { FOLDED_NAV, withAgent } from "../received.mjs";

const SIGN_IN_ANSWERS = { ...DEFAULT_ANSWERS, account_authenticate: { ok: true, code: "fixture-code" } };

// The organisation the page's requests and sockets were last sent with, from `since` on.
const httpOrgs = (agent, since) => agent.records().slice(since).filter((r) => r.event === "http" && !r.path.startsWith("/_cloud")).map((r) => r.org);
const socketOrgs = (agent, since) => agent.records().slice(since).filter((r) => r.event === "ws").map((r) => r.query.org ?? null);

const signedIn = (account, value, what, timeout) =>
  eventually(() => account.getAttribute("data-signed-in"), (s) => s === value, { what, timeout });

/** Signs in from the account view; `label` is the sign-in button in the page's language. */
async function signInFromAccount(page, label = "Sign in") {
  const account = page.locator("[data-testid=account]");
  await signedIn(account, "false", "status read");
  await account.getByRole("button", { name: label, exact: true }).click();
  await signedIn(account, "true", "signed in", 10_000);
  return account;
}

/** Chooses another organisation, which reloads the page. */
const switchOrganisation = (page, label) =>
  Promise.all([page.waitForEvent("load"), page.getByRole("combobox", { name: "Organisation" }).selectOption({ label })]);

export const tests = [
  {
    name: "account: signing out through the agent server, and the privacy page in the interface language",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/account",
        storage: { "vyx.cloud.org": "org_personal", "taskhand.lang": "de" },
        answers: SIGN_IN_ANSWERS,
      });
      const account = await signInFromAccount(page, "Anmelden");
      await auditView(page, "the signed-in account");

      await page.locator("[data-testid=sign-out]").click();
      await signedIn(account, "false", "signed out");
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
  {
    name: "account: switching the organisation in cloud mode moves every request and socket to it; signing out drops it",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_CLOUD: "1" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/account", answers: SIGN_IN_ANSWERS });
      const account = await signInFromAccount(page);
      const orgSwitch = page.getByRole("combobox", { name: "Organisation" });
      assert.equal(await orgSwitch.inputValue(), "org_personal", "the user's default organisation is the current one");
      await auditView(page, "the cloud account with its organisations");

      const before = agent.records().length;
      await switchOrganisation(page, "Lumen team");
      assert.equal(await page.evaluate(() => localStorage.getItem("vyx.cloud.org")), "org_team");
      await eventually(() => socketOrgs(agent, before), (orgs) => orgs.length > 0, { what: "the sockets reopened" });
      await page.getByRole("combobox", { name: "Organisation" }).waitFor();
      assert.deepEqual([...new Set(httpOrgs(agent, before))], ["org_team"], "every agent request after the switch names the organisation");
      assert.deepEqual([...new Set(socketOrgs(agent, before))], ["org_team"]);

      await page.locator("[data-testid=sign-out]").click();
      await signedIn(account, "false", "signed out");
      assert.equal(await page.evaluate(() => localStorage.getItem("vyx.cloud.org")), null, "the organisation goes with the sign-out");
      const afterSignOut = agent.records().length;
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("helpmate:cloud-changed")));
      await eventually(() => httpOrgs(agent, afterSignOut), (orgs) => orgs.length > 0, { what: "a status read" });
      assert.deepEqual([...new Set(httpOrgs(agent, afterSignOut))], [null]);
      noViolations(page);
    },
  },
  {
    name: "account: a cloud-mode page that did not sign in through the sign-in SDK signs out through the agent server",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_CLOUD: "1" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/account", desktop: false });
      const account = await signInFromAccount(page);
      await switchOrganisation(page, "Lumen team");
      await page.locator("[data-testid=sign-out]").click();
      await signedIn(account, "false", "signed out");
      assert.equal(agent.records().filter((r) => r.path === "/v1/cloud/logout").length, 1);
      assert.equal(await page.evaluate(() => localStorage.getItem("vyx.cloud.org")), null);
      await auditView(page, "a signed-out cloud-mode page");
      noViolations(page);
    },
  },
  {
    name: "account: the status reads after a sign-in stop when the account view closes",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/account", answers: SIGN_IN_ANSWERS, storage: FOLDED_NAV });
      // The cloud never reports the sign-in, so the page keeps asking until it gives up or leaves.
      let reads = 0;
      await page.route("**/v1/cloud/status", (route) => {
        reads++;
        return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ signed_in: false }) });
      });
      await page.evaluate(() => {
        window.__cloudChanged = 0;
        window.addEventListener("helpmate:cloud-changed", () => window.__cloudChanged++);
      });
      const account = page.locator("[data-testid=account]");
      await signedIn(account, "false", "status read");
      await account.getByRole("button", { name: "Sign in", exact: true }).click();
      const before = reads;
      await eventually(() => reads - before, (n) => n >= 3, { what: "status reads after the sign-in" });
      await auditView(page, "the account view waiting for the sign-in");
      await page.locator(".settings-nav").getByRole("button", { name: "Appearance" }).click();
      await page.locator("[data-testid=settings][data-section=appearance]").waitFor();
      await page.waitForTimeout(300);
      const left = reads;
      await page.waitForTimeout(1_500);
      assert.equal(reads, left, "no status reads once the account view is closed");
      assert.equal(await page.evaluate(() => window.__cloudChanged), 0);
      noViolations(page);
    },
  },
];
