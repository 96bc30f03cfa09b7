// Browser tests of the sandbox settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, received, waitForRequest, withAgent } from "../received.mjs";

const setupState = (page) => page.locator("[data-setup-state]").getAttribute("data-setup-state").catch(() => null);

export const tests = [
  {
    name: "sandbox: settings, setup polled until done, a cancelled setup; no Windows rows on Linux",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/customization", storage: FOLDED_NAV });
      const group = page.locator("[data-testid=sandbox]");
      await group.getByText("The sandbox is not set up yet.").waitFor();
      // The server's requirement key shows by its name.
      await group.getByText("Missing: Sandbox image", { exact: true }).waitFor();
      assert.equal(await page.getByTestId("sandbox-windows").count(), 0);
      await auditView(page, "sandbox settings");

      await group.getByRole("switch", { name: "Run commands in a sandbox" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/settings/sandbox")).body, { enabled: true, allow_network: false });
      await group.getByRole("button", { name: "Set up" }).click();
      await group.getByRole("button", { name: "Cancel setup" }).click();
      const cancel = await waitForRequest(agent, "POST", "/v1/settings/sandbox/setup/cancel");
      assert.equal(cancel.body, null);
      await eventually(() => setupState(page), (s) => s === "cancelled", { what: "cancelled" });

      await group.getByRole("button", { name: "Set up" }).click();
      await eventually(() => setupState(page), (s) => s === "done", { what: "setup done", timeout: 10_000 });
      assert.ok(received(agent, "GET", "/v1/settings/sandbox/setup").length >= 4, "the state was polled while it ran");
      await group.getByText("The sandbox is ready (bubblewrap).").waitFor();
      const polls = received(agent, "GET", "/v1/settings/sandbox/setup").length;
      await page.waitForTimeout(1500);
      assert.equal(received(agent, "GET", "/v1/settings/sandbox/setup").length, polls, "polling stops once the setup ended");
      await auditView(page, "sandbox after setup");
      noViolations(page);
    },
  },
  {
    name: "sandbox: the Windows rows are offered where the platform is windows",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/customization", storage: FOLDED_NAV, platform: "windows" });
      const rows = page.getByTestId("sandbox-windows");
      await rows.waitFor();
      await rows.getByRole("button", { name: "Set up for Windows" }).click();
      await waitForRequest(agent, "POST", "/v1/settings/sandbox/windows/setup");
      await rows.getByRole("button", { name: "Remove from Windows" }).click();
      await waitForRequest(agent, "POST", "/v1/settings/sandbox/windows/remove");
      await auditView(page, "sandbox with the Windows rows");
    },
  },
];
