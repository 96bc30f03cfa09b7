// Browser tests of the helpmates (personas) settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, seenEvents, waitForRequest, watchEvents, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "personas: create, edit, connections, enable, export, install and delete through the agent server",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/helpmates", storage: FOLDED_NAV });
      const list = page.locator("[data-testid=personas]");
      const researcher = list.locator("[data-persona-id=researcher]");
      await researcher.waitFor();
      await eventually(() => researcher.locator("img.persona-avatar").getAttribute("src").catch(() => null), (src) => src?.startsWith("blob:"), {
        what: "picture through an object address",
      });
      await watchEvents(page, ["helpmate:personas-changed"]);
      await auditView(page, "helpmates settings");

      await list.getByRole("button", { name: "New helpmate" }).click();
      const editor = page.locator("[data-testid=persona-editor]");
      await editor.getByLabel("Name").fill("Fair Critic");
      await editor.getByLabel("Instructions").fill("Review drafts kindly.");
      await auditView(page, "new helpmate form");
      await editor.getByRole("button", { name: "Save" }).click();
      const created = await waitForRequest(agent, "POST", "/v1/personas/fair-critic");
      assert.deepEqual(created.body, { id: "fair-critic", name: "Fair Critic", description: "", instructions: "Review drafts kindly.", requires_folder: false });
      await list.locator("[data-persona-id=fair-critic]").waitFor();

      await researcher.getByRole("button", { name: "Edit Researcher" }).click();
      await eventually(() => editor.getByLabel("Instructions").inputValue().catch(() => ""), (v) => v === "Cite every source you use.", { what: "persona read" });
      await editor.getByLabel("Description").fill("Finds and cites sources.");
      await editor.getByRole("switch", { name: "Use gmail" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/personas/researcher/connections")).body, { connector: "gmail", enabled: true });
      await auditView(page, "helpmate editor");
      await editor.getByRole("button", { name: "Save" }).click();
      assert.equal((await waitForRequest(agent, "POST", "/v1/personas/researcher")).body.description, "Finds and cites sources.");
      await researcher.getByText("Finds and cites sources.").waitFor();

      await researcher.getByRole("switch", { name: "Use Researcher" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/personas/researcher/enable")).body, { enabled: false });
      await researcher.getByRole("button", { name: "Export Researcher" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/personas/researcher/export")).body, { dir: "/home/tester/projects/picked" });
      await researcher.getByText("/home/tester/projects/picked").waitFor();

      await page.getByTestId("persona-package").setInputFiles({
        name: "poet.helpmate",
        mimeType: "application/json",
        buffer: Buffer.from(JSON.stringify({ id: "poet", name: "Poet" })),
      });
      assert.equal((await waitForRequest(agent, "POST", "/v1/personas/install")).body.filename, "poet.helpmate");
      await list.locator("[data-persona-id=poet]").waitFor();

      const critic = list.locator("[data-persona-id=fair-critic]");
      await critic.getByRole("button", { name: "Delete" }).click();
      await critic.getByRole("group", { name: "Delete Fair Critic?" }).getByRole("button", { name: "Delete" }).click();
      await waitForRequest(agent, "DELETE", "/v1/personas/fair-critic");
      await eventually(() => critic.count(), (n) => n === 0, { what: "persona removed" });
      // Saved twice, enabled, installed and deleted: five changes; connections and exports announce none.
      assert.equal((await seenEvents(page))["helpmate:personas-changed"], 5);
      noViolations(page);
    },
  },
  {
    name: "personas: the feature switch hides the helpmates section",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/helpmates", storage: { ...FOLDED_NAV, "vyx.flag.personas": "0" } });
      await eventually(() => page.locator("[data-testid=settings]").getAttribute("data-section").catch(() => null), (s) => s === "appearance", {
        what: "appearance instead",
      });
      assert.equal(await page.locator(".settings-nav").getByRole("button", { name: "Helpmates" }).count(), 0);
    },
  },
];
