// Usage reports: the consent switch, the reports it lets out and the deletion after an opt-out.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { openPage } from "../page.mjs";

export const tests = [
  {
    name: "usage reports: nothing leaves without consent; opting in reports, opting out deletes the install id once",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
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
];
