// The creation-studio page: a shell command's rejection text, and outside the desktop app.
import { assert, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { received, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "studio: a rejected window command shows the command's own text, and Stop still reaches the agent server after it",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_STUDIO_READY_MS: "50" });
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/tools/studio",
        answers: { ...DEFAULT_ANSWERS, open_creation_studio: { __reject__: "Could not open the studio" }, close_creation_studio: null },
      });
      const studio = page.locator("[data-testid=studio]");
      await studio.getByRole("button", { name: "Start" }).click();
      await studio.getByRole("button", { name: "Open" }).click();
      await studio.getByRole("alert").getByText("Could not open the studio", { exact: true }).waitFor();
      assert.equal(await studio.locator("[data-testid=studio-status]").count(), 0, "no \"Ready to open\" beside the failure");
      await auditView(page, "the studio page after a rejected window command");
      await studio.getByRole("button", { name: "Stop" }).click();
      await studio.locator("[data-testid=studio-status]").getByText("Not running").waitFor();
      assert.equal(received(agent, "POST", "/v1/brimly/studio/stop").length, 1);
      noViolations(page);
    },
  },
  {
    name: "studio: outside the desktop app the page shows the desktop-only note, no controls, and asks nothing",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/tools/studio", desktop: false });
      const studio = page.locator("[data-testid=studio]");
      await studio.getByText("The creation studio is available in the Brimly Tessaro desktop app.").waitFor();
      assert.equal(await studio.getByRole("button").count(), 0, "no Start, Open or Stop");
      await page.waitForTimeout(300);
      assert.equal(received(agent, "GET", "/v1/brimly/studio").length, 0, "no state reads");
      await auditView(page, "the studio page outside the desktop app");
      noViolations(page);
    },
  },
];
