// Links elsewhere in the page that open the session rail's panes: task cards, files the agent
// wrote, the team's board, and the welcome view's way to the import area.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { openSession } from "../conversation.mjs";

const rail = (page) => page.locator("[data-testid=session-rail]");
const focusedLabel = (page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? "");

export const tests = [
  {
    name: "a team's task card opens its board item; a task of another space opens nothing",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await rail(page).locator("[role=tab][data-pane=team]").click();
      await rail(page).locator("[data-testid=team-tasks] [data-task-id=T-2]").click();
      await rail(page).locator("[data-testid=board-item-detail]").waitFor();
      await auditView(page, "a board item opened from its task card");
      await rail(page).getByRole("button", { name: "Back" }).click();
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("vyx-open-task", { detail: { id: "T-1", sessionId: "s_site_nav", space: "calendar" } })));
      await page.evaluate(() => new Promise((done) => setTimeout(done, 200)));
      assert.equal(await rail(page).locator("[data-testid=board-item-detail]").count(), 0);
      noViolations(page);
    },
  },
  {
    name: "a written file opens in the artifact pane and a new team's notice opens the board",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await rail(page).locator("[role=tab][data-pane=settings]").click();
      await page.locator("[data-testid=composer-input]").fill("Write the notes and set up a team");
      await page.keyboard.press("Enter");
      await page.locator("[data-testid=artifact-link]").click();
      await rail(page).getByText("The menu now closes after a tap.").waitFor();
      assert.equal(await rail(page).locator("[role=tab][data-pane=artifacts]").getAttribute("aria-selected"), "true");
      await page.locator("[data-testid=board-link]").click();
      await eventually(() => rail(page).locator("[role=tab][data-pane=board]").getAttribute("aria-selected"), (v) => v === "true", { what: "board pane" });
      await auditView(page, "the conversation with file and board links");
      noViolations(page);
    },
  },
  {
    name: "the welcome view's import request moves the focus to the import area 250 ms later",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await page.getByRole("button", { name: "New session" }).click();
      await page.locator("[data-testid=ask-import]").click();
      assert.notEqual(await focusedLabel(page), "Attach files", "not before the delay");
      await eventually(() => focusedLabel(page), (label) => label === "Attach files", { what: "import area focused" });
      await auditView(page, "the welcome view");
      noViolations(page);
    },
  },
];
