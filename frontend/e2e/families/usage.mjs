// Usage reports: the consent switch, the reports it lets out and the deletion after an opt-out.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connected } from "../conversation.mjs";
import { DEFAULT_ANSWERS, openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

/** Answers the page's reports and keeps their bodies. */
async function catchReports(t) {
  const sent = [];
  await t.context.route("https://cloud.brimly.example/v1/analytics/events", async (route) => {
    sent.push(JSON.parse(route.request().postData() ?? "null"));
    await route.fulfill({ status: 200, contentType: "application/json", body: "{}" });
  });
  return sent;
}

/**
 * Lets the page send its report (it does when the window loses the focus) and answers its events
 * without their ids and times; activity ticks depend on timing and are left out.
 */
async function flushedEvents(page, sent) {
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await eventually(() => sent.length, (n) => n === 1, { what: "the report" });
  return sent[0].events.filter((e) => e.name !== "app_active").map((e) => Object.fromEntries(Object.entries(e).filter(([key]) => key !== "id" && key !== "at")));
}

export const tests = [
  {
    name: "usage reports: nothing leaves without consent; opting in reports, opting out deletes the install id once",
    async run(t) {
      const agent = await withAgent(t);
      const sent = [];
      await t.context.route("https://cloud.brimly.example/v1/analytics/events", async (route) => {
        const request = route.request();
        sent.push({ method: request.method(), body: JSON.parse(request.postData() ?? "null"), cookie: (await request.allHeaders()).cookie ?? null });
        await route.fulfill({ status: 200, contentType: "application/json", body: "{}" });
      });
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/general" });
      const consent = page.locator("[data-testid=usage-switch]");
      await consent.waitFor();
      await auditView(page, "general settings with the usage consent");
      await page.evaluate(() => window.dispatchEvent(new Event("blur")));
      await page.waitForTimeout(300);
      assert.deepEqual(sent, [], "no consent, no reports");

      await consent.click();
      assert.equal(await consent.getAttribute("aria-checked"), "true");
      await page.evaluate(() => window.dispatchEvent(new Event("blur")));
      await eventually(() => sent.length, (n) => n === 1, { what: "a report after opting in" });
      assert.equal(sent[0].method, "POST");
      assert.deepEqual(sent[0].body.events.map((e) => e.name), ["app_open"]);
      assert.equal(sent[0].body.platform, "ubuntu");
      assert.equal(sent[0].cookie, null);
      const install = sent[0].body.install_id;

      await consent.click();
      await eventually(() => sent.length, (n) => n === 2, { what: "the deletion" });
      assert.deepEqual(sent[1], { method: "DELETE", body: { install_id: install }, cookie: null });
      await eventually(() => page.evaluate(() => localStorage.getItem("brimly.usage.delete.v1")), (kept) => kept === null, {
        what: "the kept id forgotten after the answer",
      });
      await page.reload();
      await consent.waitFor();
      await page.waitForTimeout(300);
      assert.equal(sent.length, 2, "a forgotten id is not deleted again");
      noViolations(page);
    },
  },
  {
    name: "usage reports: in-app navigation, a model choice and a manual update check are reported with their properties",
    async run(t) {
      const agent = await withAgent(t);
      const sent = await catchReports(t);
      const page = await openPage(t.context, t.pageOrigin, agent, {
        hash: "#/s/s_weekly_brief",
        storage: { "brimly.usage.preference.v1": "yes" },
        answers: { ...DEFAULT_ANSWERS, check_for_update: null },
      });
      await page.getByRole("combobox", { name: "Model" }).selectOption("llama3.2:3b");
      await page.keyboard.press("Control+,");
      const nav = page.locator(".settings-nav");
      await nav.getByRole("button", { name: "Account" }).click();
      await page.waitForURL(/#\/settings\/account$/);
      await nav.getByRole("button", { name: "Appearance" }).click();
      await page.locator("[data-testid=update-check]").getByRole("button", { name: "Check for updates" }).click();
      await page.locator("[data-testid=update-check][data-state=latest]").waitFor();
      await auditView(page, "general settings after a manual update check");
      const events = await flushedEvents(page, sent);
      assert.deepEqual(events, [
        { name: "app_open" },
        { name: "screen_view", feature: "task" },
        { name: "model_select", model_source: "local", model_family: "meta" },
        { name: "screen_view", feature: "settings" },
        { name: "screen_view", feature: "account" },
        { name: "screen_view", feature: "settings" },
        { name: "update_check", outcome: "success" },
      ]);
      noViolations(page);
    },
  },
  {
    name: "usage reports: a file import and a turn are reported with the turn's outcome",
    async run(t) {
      const agent = await withAgent(t, { TASKHAND_FIXTURE_STREAM_MS: "2" });
      const sent = await catchReports(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav", storage: { "brimly.usage.preference.v1": "yes" } });
      await connected(page);
      await page.locator("[data-testid=composer] input[type=file]").setInputFiles([
        { name: "notes.md", mimeType: "text/markdown", buffer: Buffer.from("# Notes") },
      ]);
      await page.locator(".attachment", { hasText: "notes.md" }).waitFor();
      await page.locator("[data-testid=composer-input]").fill("Summarise these");
      await page.locator("[data-testid=send-button]").click();
      await page.locator("[data-testid=assistant-message]", { hasText: "I have your attachment" }).waitFor();
      await page.locator("[data-testid=approve-once]").click();
      await page.locator("[data-testid=assistant-message]", { hasText: "three files" }).waitFor();
      await page.locator("[data-testid=send-button]").waitFor();
      await auditView(page, "a session after a reported turn");
      const events = await flushedEvents(page, sent);
      assert.deepEqual(events, [
        { name: "app_open" },
        { name: "screen_view", feature: "task" },
        { name: "file_import" },
        { name: "task_start" },
        { name: "task_done", outcome: "success" },
      ]);
      noViolations(page);
    },
  },
  {
    name: "usage reports: asking for a phone connection code and allowing the phone are reported",
    async run(t) {
      const agent = await withAgent(t);
      const sent = await catchReports(t);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/machines", storage: { "brimly.usage.preference.v1": "yes" } });
      const panel = page.locator("[data-testid=phone-pairing]");
      await panel.getByRole("button", { name: "Show connection code" }).click();
      await panel.locator("[data-testid=pairing-qr]").waitFor();
      await panel.locator("[data-device-id=ph-new]").getByRole("button", { name: "Allow" }).click();
      await panel.locator("[data-device-id=ph-new][data-state=paired]").waitFor();
      await auditView(page, "phone pairing after a reported pairing");
      assert.deepEqual(await flushedEvents(page, sent), [
        { name: "app_open" },
        { name: "screen_view", feature: "connections" },
        { name: "pair_start" },
        { name: "pair_done", outcome: "success" },
      ]);
      noViolations(page);
    },
  },
];
