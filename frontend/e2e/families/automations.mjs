// Browser tests of the routines view against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, received, seenEvents, waitForRequest, watchEvents, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "routines: create, change, switch, mark seen and delete through the agent server",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/automations", storage: FOLDED_NAV });
      const list = page.locator("[data-testid=routine-list]");
      await list.locator("[data-routine-id=weekly-brief]").waitFor();
      assert.match(await list.locator("[data-routine-id=weekly-brief]").innerText(), /Weekly team brief[\s\S]*New results[\s\S]*Every Monday at 08:30/);
      await watchEvents(page, ["helpmate:automations-changed"]);
      await auditView(page, "routines");

      await list.getByRole("button", { name: "New routine" }).click();
      const editor = page.locator("[data-testid=routine-editor]");
      await editor.getByLabel("Name").fill("Friday wrap-up");
      await editor.getByLabel("What the agent should do").fill("List what shipped this week.");
      await editor.getByLabel("Repeat").selectOption("week");
      await editor.getByLabel("Day").selectOption({ label: "Friday" });
      await editor.getByLabel("Time").fill("17:00");
      await auditView(page, "new routine form");
      await editor.getByRole("button", { name: "Save" }).click();
      const created = await waitForRequest(agent, "POST", "/v1/automations");
      assert.deepEqual(created.body, {
        title: "Friday wrap-up",
        prompt: "List what shipped this week.",
        enabled: true,
        schedule: { every: "week", time: "17:00", weekday: 5 },
      });
      const wrapUp = list.locator("[data-routine-id=friday-wrap-up]");
      await wrapUp.waitFor();

      await list.getByRole("button", { name: "Edit Weekly team brief" }).click();
      await eventually(() => editor.getByLabel("Time").inputValue().catch(() => ""), (v) => v === "08:30", { what: "routine read" });
      await editor.getByLabel("Time").fill("09:15");
      await editor.getByRole("button", { name: "Save" }).click();
      const patch = await waitForRequest(agent, "PATCH", "/v1/automations/weekly-brief");
      assert.deepEqual(patch.body, { schedule: { every: "week", time: "09:15", weekday: 1 } }, "only the changed field is sent");

      await list.getByRole("switch", { name: "Run Inbox sweep on its schedule" }).click();
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/automations/inbox-sweep")).body, { enabled: true });
      await list.locator("[data-routine-id=weekly-brief]").getByRole("button", { name: "Mark as seen" }).click();
      await waitForRequest(agent, "POST", "/v1/automations/weekly-brief/seen");
      await eventually(() => list.locator("[data-routine-id=weekly-brief] .unseen").count(), (n) => n === 0, { what: "seen" });

      await wrapUp.getByRole("button", { name: "Delete" }).click();
      await auditView(page, "routine delete confirmation");
      await wrapUp.getByRole("group").getByRole("button", { name: "Delete" }).click();
      await waitForRequest(agent, "DELETE", "/v1/automations/friday-wrap-up");
      await eventually(() => wrapUp.count(), (n) => n === 0, { what: "routine removed" });
      assert.ok((await seenEvents(page))["helpmate:automations-changed"] >= 5, "changes are announced");
      noViolations(page);
    },
  },
  {
    name: "routines: run now opens the run's session, the toast announces it and the run is finalised on turn_done",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/automations", storage: FOLDED_NAV });
      await page.getByRole("button", { name: "Run now: Weekly team brief" }).click();
      const run = await waitForRequest(agent, "POST", "/v1/automations/weekly-brief/run");
      assert.equal(run.body, null, "run has no body");
      const conversation = page.locator("[data-testid=conversation]");
      await eventually(() => conversation.getAttribute("data-session-id").catch(() => null), (id) => id?.startsWith("auto_weekly-brief_"), {
        what: "the run's session",
      });
      const toast = page.getByTestId("automation-toast");
      await toast.waitFor();
      assert.match(await toast.innerText(), /Automation started[\s\S]*Weekly team brief/);
      const finalize = await waitForRequest(agent, "POST", /^\/v1\/automations\/weekly-brief\/runs\/run_\d+\/finalize$/);
      assert.equal(received(agent, "POST", finalize.path).length, 1, "finalised once");
      await page.locator("[data-testid=history]").getByText("Done: weekly team brief is ready").waitFor();
      noViolations(page);
    },
  },
  {
    name: "routines: the navigation opens them at #/automations",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent);
      await page.getByTestId("open-automations").click();
      await page.locator("[data-testid=automations]").waitFor();
      assert.equal(await page.evaluate(() => location.hash), "#/automations");
    },
  },
];
