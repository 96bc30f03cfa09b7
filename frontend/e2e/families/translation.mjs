// Offline translation: one translation at a time, cancelled on the agent server when the page is left.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

export const tests = [
  {
    name: "translation: translates with the downloaded model and cancels a running one when the page is left",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/tools/translation",
        storage: { "translation.model.v1": "hy-mt2-1.8b-q4_k_m" },
      });
      const view = page.locator("[data-testid=translation]");
      await view.getByText("Downloaded and ready.").waitFor();
      await auditView(page, "the translation page");

      await view.locator("textarea").fill("Guten Morgen");
      await view.getByRole("button", { name: "Translate", exact: true }).click();
      assert.equal(await view.locator("[data-testid=translation-result]").innerText(), "[zh] Guten Morgen");
      const sent = agent.records().filter((r) => r.path === "/v1/brimly/translation/translate");
      assert.deepEqual(sent[0].body, { text: "Guten Morgen", source: "auto", target: "zh", model_id: "hy-mt2-1.8b-q4_k_m" });

      await view.locator("[data-testid=translation-model]").selectOption("hy-mt2-7b-q8_0");
      await view.getByText("Choose a smaller model for this device.").waitFor();
      await view.locator("[data-testid=translation-model]").selectOption("hy-mt2-1.8b-q4_k_m");

      await view.locator("textarea").fill("a slow and long text");
      await view.getByRole("button", { name: "Translate", exact: true }).click();
      await page.locator("[data-testid=translation][data-translating=true]").waitFor();
      assert.equal(agent.records().filter((r) => r.path === "/v1/brimly/translation/cancel").length, 0);
      await page.locator(".tools .settings-back").click();
      await page.locator("[data-testid=tools][data-page=menu]").waitFor();
      const cancels = await eventually(
        () => agent.records().filter((r) => r.path === "/v1/brimly/translation/cancel"),
        (list) => list.length === 1,
        { what: "the cancel request" },
      );
      assert.deepEqual(cancels[0].body, {});
      const polls = agent.records().filter((r) => r.path === "/v1/brimly/translation" && r.method === "GET").length;
      await page.waitForTimeout(1_700);
      assert.equal(agent.records().filter((r) => r.path === "/v1/brimly/translation" && r.method === "GET").length, polls, "no reads once the page is left");
      noViolations(page);
    },
  },
  {
    name: "translation: a model's download is cancelled from the page",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/tools/translation", storage: { "translation.model.v1": "hy-mt2-1.8b-q6_k" } });
      const view = page.locator("[data-testid=translation]");
      await view.getByRole("button", { name: "Download", exact: true }).click();
      await view.getByRole("button", { name: "Downloading… 35%" }).waitFor();
      await auditView(page, "a translation model downloading");
      await view.getByRole("button", { name: "Cancel download" }).click();
      await view.getByRole("button", { name: "Download", exact: true }).waitFor();
      const cancels = agent.records().filter((r) => r.path === "/v1/brimly/translation/cancel");
      assert.deepEqual(
        cancels.map((r) => r.body),
        [{ model_id: "hy-mt2-1.8b-q6_k" }],
      );
      assert.equal(await view.getByRole("button", { name: "Cancel download" }).count(), 0);
      noViolations(page);
    },
  },
];
