// Browser tests of the models and context settings against the development agent server.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { FOLDED_NAV, received, waitForRequest, withAgent } from "../received.mjs";

export const tests = [
  {
    name: "settings: the models address opens that model, the context section saves its limits and switches",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/models?m=llama3.2%3A3b", storage: FOLDED_NAV });
      const models = page.locator("[data-testid=models]");
      const llama = models.locator('[data-model-id="llama3.2:3b"]');
      await llama.locator(".model-details").waitFor();
      assert.match(await llama.innerText(), /Llama 3\.2 3B[\s\S]*8,192[\s\S]*131,072[\s\S]*Off/);
      assert.equal(await models.locator(".model-details").count(), 1, "only the named model is open");
      assert.match(await models.locator('[data-model-id="qwen3:8b"]').innerText(), /Current/);
      await auditView(page, "models settings");

      await page.getByRole("button", { name: "Context", exact: true }).click();
      await eventually(() => page.evaluate(() => location.hash), (h) => h === "#/settings/context", { what: "context hash" });
      const pdf = page.locator("[data-testid=pdf-limits]");
      const pages = pdf.getByLabel("Most pages");
      assert.equal(await pages.inputValue(), "20");
      await pages.fill("0");
      await pdf.getByRole("button", { name: "Save" }).click();
      await pdf.getByText("Enter a whole number from 1 to 2000.").waitFor();
      assert.equal(received(agent, "POST", "/v1/settings/pdf").length, 0, "an invalid limit is not sent");
      await pages.fill("35");
      await pdf.getByRole("button", { name: "Save" }).click();
      const saved = await waitForRequest(agent, "POST", "/v1/settings/pdf");
      assert.deepEqual(saved.body, { pdf_max_pages: 35, pdf_max_mb: 10 });

      await page.getByTestId("context-bar-switch").click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/settings/context-bar")).body, { context_bar: false });
      await page.getByTestId("hide-reasoning-switch").click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/settings/hide-reasoning")).body, { hide_reasoning_running: true });

      const compaction = page.locator("[data-testid=compaction]");
      await compaction.getByRole("switch").click();
      await compaction.getByLabel("Compact at (% of the context)").fill("60");
      await compaction.getByRole("button", { name: "Save" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/settings/compaction")).body, { enabled: false, threshold: 60 });

      await page.locator("[data-testid=scratch-base]").getByRole("button", { name: "Choose folder…" }).click();
      assert.deepEqual((await waitForRequest(agent, "POST", "/v1/settings/scratch-base")).body, { path: "/home/tester/projects/picked" });
      await page.locator("[data-testid=scratch-base]").getByText("/home/tester/projects/picked").waitFor();
      await eventually(() => pages.inputValue(), (v) => v === "35", { what: "saved limit shown after the reload" });
      await auditView(page, "context settings");
      noViolations(page);
    },
  },
  {
    name: "settings: the launch-at-login and keep-awake switches wait for their first read",
    async run(t) {
      const agent = await withAgent(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/settings/general",
        storage: FOLDED_NAV,
        answers: { ...DEFAULT_ANSWERS, get_autostart: { __after_ms__: 1_500, value: true }, get_keep_awake: { __after_ms__: 1_500, value: false } },
      });
      const autostart = page.locator("[data-testid=autostart-switch]");
      const keepAwake = page.locator("[data-testid=keep-awake-switch]");
      await autostart.waitFor();
      assert.deepEqual([await autostart.isDisabled(), await keepAwake.isDisabled()], [true, true], "no toggle before the read answers");
      await auditView(page, "general settings while the switches are read");
      await eventually(() => autostart.getAttribute("aria-checked"), (v) => v === "true", { what: "autostart read" });
      assert.equal(await autostart.isDisabled(), false);
      await keepAwake.click();
      await eventually(() => keepAwake.getAttribute("aria-checked"), (v) => v === "true", { what: "keep-awake answer" });
      const sets = (await page.evaluate(() => window.__stubCalls)).filter((c) => c.cmd.startsWith("set_"));
      assert.deepEqual(sets, [{ cmd: "set_keep_awake", args: { enabled: true } }]);
      noViolations(page);
    },
  },
];
