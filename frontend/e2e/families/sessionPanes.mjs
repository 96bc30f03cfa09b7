// The panes beside a session's conversation against the development agent server.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { openSession, rail } from "../conversation.mjs";

const tab = (page, name) => rail(page).locator(`[role=tab][data-pane=${name}]`);
const column = (page, state) => rail(page).locator(`.board-column[data-state=${state}]`);
const http = (agent, method, path) => agent.records().filter((r) => r.event === "http" && r.method === method && r.path === path);

export const tests = [
  {
    name: "approved work items move a board item, read again 400 ms after the approval",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav");
      await column(page, "todo").locator("[data-item-id=T-2]").waitFor();
      await auditView(page, "the conversation with the board pane");
      await page.locator("[data-testid=composer-input]").fill("Plan the work items");
      await page.keyboard.press("Enter");
      const card = page.locator("[data-testid=request-items]");
      await card.waitFor();
      assert.match(await card.innerText(), /Targets\s+site\/nav\.js\s+External actions\s+Open a pull request\s+Activities\s+edit\s+test\s+Workstreams\s+Navigation/);
      const boardReads = () => http(agent, "GET", "/v1/sessions/s_site_nav/board");
      const before = boardReads().length;
      const approvedAt = Date.now();
      await card.getByRole("button", { name: "Approve" }).click();
      await column(page, "in_progress").locator("[data-item-id=T-2]").waitFor();
      const later = boardReads().slice(before);
      assert.equal(later.length, 1, "one re-read");
      assert.ok(later[0].at - approvedAt >= 350, `re-read ${later[0].at - approvedAt} ms after the approval`);
      const answer = agent.records().find((r) => r.event === "ws-message" && r.message.type === "items_response");
      assert.deepEqual(answer.message, { type: "items_response", approved: true });
      noViolations(page);
    },
  },
  {
    name: "the rail reads and reveals files, edits folders, shows the team and stays hidden once hidden",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav");
      await rail(page).waitFor();
      await tab(page, "artifacts").click();
      await rail(page).getByRole("button", { name: "menu-fix.md", exact: true }).click();
      await rail(page).getByText("The menu now closes after a tap.").waitFor();
      await rail(page).getByRole("button", { name: "Reveal", exact: true }).click();
      await eventually(() => http(agent, "POST", "/v1/sessions/s_site_nav/artifacts/reveal").map((r) => r.body), (b) => b.length === 1, { what: "reveal" });
      assert.deepEqual(http(agent, "POST", "/v1/sessions/s_site_nav/artifacts/reveal")[0].body, { path: "notes/menu-fix.md", mode: "reveal" });
      await auditView(page, "the artifact pane");

      await tab(page, "access").click();
      const folder = rail(page).getByRole("textbox", { name: "Folder path" });
      await folder.fill("relative/folder");
      await rail(page).getByRole("button", { name: "Add" }).first().click();
      await rail(page).getByRole("alert").getByText("Folders must be absolute paths.").waitFor();
      await folder.fill("/home/tester/data");
      await rail(page).getByRole("checkbox", { name: "Writable" }).check();
      await rail(page).getByRole("button", { name: "Add" }).first().click();
      await rail(page).locator("[data-root='/home/tester/data']").waitFor();
      assert.deepEqual(http(agent, "POST", "/v1/sessions/s_site_nav/roots").at(-1).body, { path: "/home/tester/data", writable: true });
      await rail(page).getByRole("button", { name: "Remove /home/tester/data" }).click();
      await rail(page).locator("[data-root='/home/tester/data']").waitFor({ state: "detached" });
      await auditView(page, "the access pane");

      await tab(page, "team").click();
      await rail(page).getByText("Builder").first().waitFor();
      await rail(page).getByText("Builder takes the fix").waitFor();
      await auditView(page, "the team pane");
      await tab(page, "settings").click();
      await rail(page).getByText("temperature").waitFor();
      await rail(page).getByRole("radio", { name: "To the inbox" }).click();
      await eventually(() => rail(page).getByRole("radio", { name: "To the inbox" }).getAttribute("aria-checked"), (v) => v === "true", { what: "inbox attendance" });
      assert.deepEqual(http(agent, "POST", "/v1/sessions/s_site_nav/unattended").map((r) => r.body), [{ attendance: "inbox" }]);
      await auditView(page, "the session settings pane");

      await page.locator("[data-testid=toggle-rail]").click();
      await rail(page).waitFor({ state: "detached" });
      await page.reload();
      await page.locator("[data-testid=conversation][data-connection=connected]").waitFor();
      assert.equal(await rail(page).count(), 0);
      assert.equal(await page.evaluate(() => localStorage.getItem("helpmate:rail-hidden:v1")), "1");
      noViolations(page);
    },
  },
  {
    name: "a remote session's panes go through its machine's proxy",
    async run(t) {
      const { agent, page } = await openSession(t, "r_render_farm");
      await column(page, "todo").waitFor();
      assert.equal(http(agent, "GET", "/v1/machines/m-atlas/p/v1/sessions/r_render_farm/board").length >= 1, true);
      assert.equal(http(agent, "GET", "/v1/sessions/r_render_farm/board").length, 0);
      noViolations(page);
    },
  },
];
