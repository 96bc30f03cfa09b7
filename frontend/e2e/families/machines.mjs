// Machines: remote access offer, sandboxes with their allowance, and a machine's keys.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

export const tests = [
  {
    name: "machines: pairing offer and its removal, sandboxes up to the allowance, keys copied to and deleted from a machine",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const remote = page.locator("[data-testid=remote-access]");
      await remote.getByRole("button", { name: "Offer pairing" }).click();
      await page.locator("[data-testid=remote-access][data-armed=true]").waitFor();
      assert.match(await remote.innerText(), /QX7-9KD2/);
      await remote.getByRole("button", { name: "Stop offering" }).click();
      await page.locator("[data-testid=remote-access][data-armed=false]").waitFor();
      assert.deepEqual(agent.records().filter((r) => r.path === "/v1/remote/arm").map((r) => r.method), ["POST", "DELETE"]);

      const sandboxes = page.locator("[data-testid=sandboxes]");
      await sandboxes.getByText("1 of 3 in use").waitFor();
      await sandboxes.getByRole("textbox").fill("experiments");
      await sandboxes.getByRole("button", { name: "Create sandbox" }).click();
      await sandboxes.locator("[data-sandbox=experiments]").waitFor();
      await sandboxes.getByRole("button", { name: "Create sandbox" }).click();
      await sandboxes.getByText("3 of 3 in use").waitFor();
      await sandboxes.getByRole("button", { name: "Create sandbox" }).click();
      await sandboxes.getByRole("alert").getByText("All sandboxes are in use.").waitFor();
      await sandboxes.getByRole("button", { name: "Delete experiments" }).click();
      await sandboxes.getByText("2 of 3 in use").waitFor();

      const keys = page.locator("[data-testid=secrets-m-atlas]");
      await keys.locator("[data-secret=openai]").waitFor();
      await keys.getByLabel("Key profiles to copy (comma-separated)").fill("anthropic, mistral");
      await keys.getByRole("button", { name: "Copy from this computer" }).click();
      await keys.locator("[data-secret=mistral]").waitFor();
      const copied = agent.records().filter((r) => r.path === "/v1/machines/m-atlas/secrets" && r.method === "POST");
      assert.deepEqual(copied.map((r) => r.body), [{ profiles: ["anthropic", "mistral"] }]);
      await keys.getByRole("button", { name: "Delete OpenAI" }).click();
      await eventually(() => keys.locator("[data-secret=openai]").count(), (n) => n === 0, { what: "key deleted" });
      await auditView(page, "machines with remote access, sandboxes and keys");
      noViolations(page);
    },
  },
  {
    name: "machines: an account that may not push keys lists and deletes a machine's keys but offers no copy",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_KEY_PUSH: "0" });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines" });
      const keys = page.locator("[data-testid=secrets-m-atlas]");
      await keys.locator("[data-secret=openai]").waitFor();
      await eventually(() => agent.records().some((r) => r.path === "/v1/me" && r.status === 200), Boolean, { what: "policy read" });
      await eventually(() => keys.locator("[data-testid=sealed-copy]").count(), (n) => n === 0, { what: "sealed copy hidden" });
      assert.equal(await keys.getByRole("button", { name: "Copy from this computer" }).count(), 0);
      assert.equal(await keys.getByRole("button", { name: "Delete OpenAI" }).count(), 1);
      await auditView(page, "machine keys without pushing");
      noViolations(page);
    },
  },
];
