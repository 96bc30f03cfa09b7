// Browser tests of the key wallet, the activity log, trusted and temporary workspaces.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, received, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "wallet and audit: provider keys apart from profiles, the activity log filtered, workspaces trusted and untrusted",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/models", storage: FOLDED_NAV });
      const wallet = page.locator("[data-testid=wallet]");
      await wallet.locator('[data-wallet-profile="provider:openai"]').waitFor();
      assert.match(await wallet.innerText(), /Provider keys[\s\S]*OpenAI[\s\S]*Anthropic[\s\S]*Other profiles[\s\S]*Work account/);
      await auditView(page, "models with the key wallet");

      await page.getByRole("button", { name: "Customization", exact: true }).click();
      const trusted = page.locator("[data-testid=trusted-workspaces]");
      await trusted.locator("[data-trusted-path]").first().waitFor();
      const first = await trusted.locator("[data-trusted-path]").first().getAttribute("data-trusted-path");
      const log = page.locator("[data-testid=audit]");
      await log.getByText("npm test").waitFor();
      assert.equal(await log.locator(".audit-event").count(), 4);
      assert.deepEqual(received(agent, "GET", "/v1/audit")[0].query, { limit: "150" }, "no empty filters are sent");
      await auditView(page, "customization");

      await trusted.getByRole("button", { name: `Stop trusting ${first}` }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/workspaces/trust")).body, { path: first, trusted: false });
      await trusted.getByText("No trusted workspaces.").waitFor();
      await trusted.getByRole("button", { name: "Trust a folder…" }).click();
      await eventually(() => received(agent, "POST", "/v1/workspaces/trust").length, (n) => n === 2, { what: "second trust request" });
      assert.deepEqual(received(agent, "POST", "/v1/workspaces/trust")[1].body, { path: "/home/tester/projects/picked", trusted: true });
      await trusted.locator('[data-trusted-path="/home/tester/projects/picked"]').waitFor();

      await log.getByLabel("Tool").fill("run_command");
      await log.getByLabel("Session").fill("s_site_nav");
      await log.getByRole("button", { name: "Filter" }).click();
      await eventually(() => log.locator(".audit-event").count(), (n) => n === 1, { what: "filtered log" });
      assert.deepEqual(received(agent, "GET", "/v1/audit").at(-1).query, { limit: "150", session_id: "s_site_nav", tool: "run_command" });
      noViolations(page);
    },
  },
  {
    name: "temporary workspace: the chooser makes one for the session, git by default",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { storage: FOLDED_NAV });
      await page.getByTestId("workspace-button").click();
      const chooser = page.locator("[data-testid=workspace-chooser]");
      await chooser.getByTestId("temporary-workspace").waitFor();
      await auditView(page, "workspace chooser with a temporary folder");
      const git = chooser.getByLabel("Start it as a git repository");
      assert.equal(await git.isChecked(), true);
      await git.uncheck();
      await chooser.getByRole("button", { name: "Use a temporary folder" }).click();
      const made = await waitForRequest(agent, "POST", "/v1/workspaces/temp");
      const sessionId = await page.locator("[data-testid=conversation]").getAttribute("data-session-id");
      assert.deepEqual(made.body, { session_id: sessionId, git: false }, "the folder is for the session the page shows");
      await eventually(() => chooser.count(), (n) => n === 0, { what: "chooser closed" });
      assert.match(await page.getByTestId("workspace-button").innerText(), /brimly-/);
      noViolations(page);
    },
  },
];
