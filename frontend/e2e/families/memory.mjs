// Browser test of the memory settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { FOLDED_NAV, received, seenEvents, waitForRequest, watchEvents, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "memory: edit, delete one, change the settings, delete all after confirming; reloads on memory changes",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/memory", storage: FOLDED_NAV });
      const list = page.locator("[data-testid=memory-list]");
      await list.locator("[data-memory-id]").first().waitFor();
      assert.equal(await list.locator("[data-memory-id]").count(), 3);
      await watchEvents(page, ["helpmate:memory-changed"]);
      await auditView(page, "memory settings");

      const second = list.locator('[data-memory-id="2"]');
      await second.getByRole("button", { name: "Edit" }).click();
      await second.getByLabel("Memory").fill("The team's standup moved to Tuesdays at 10:00.");
      await auditView(page, "memory entry being edited");
      await second.getByRole("button", { name: "Save" }).click();
      assert.deepEqual((await waitForRequest(agent, "PATCH", "/v1/memory/2")).body, { content: "The team's standup moved to Tuesdays at 10:00." });
      await list.getByText("moved to Tuesdays").waitFor();

      await list.locator('[data-memory-id="1"]').getByRole("button", { name: "Delete" }).click();
      await waitForRequest(agent, "DELETE", "/v1/memory/1");
      await eventually(() => list.locator("[data-memory-id]").count(), (n) => n === 2, { what: "one entry gone" });

      const settings = page.locator("[data-testid=memory-settings]");
      await settings.getByRole("switch", { name: "Save memories automatically" }).click();
      assert.deepEqual((await waitForRequest(agent, "PUT", "/v1/memory/settings")).body, { enabled: true, auto_save: false });

      await list.getByRole("button", { name: "Delete all memories" }).click();
      await list.getByText("Delete all 2 memories? This cannot be undone.").waitFor();
      await auditView(page, "memory delete-all confirmation");
      assert.equal(received(agent, "DELETE", "/v1/memory").length, 0, "nothing is deleted before confirming");
      await list.getByRole("group").getByRole("button", { name: "Delete all memories" }).click();
      await waitForRequest(agent, "DELETE", "/v1/memory");
      await list.getByText("Nothing is remembered yet.").waitFor();
      assert.ok((await seenEvents(page))["helpmate:memory-changed"] >= 4, "every change is announced");

      const reads = received(agent, "GET", "/v1/memory").length;
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("helpmate:memory-changed")));
      await eventually(() => received(agent, "GET", "/v1/memory").length, (n) => n > reads, { what: "reload on the event" });
      noViolations(page);
    },
  },
];
