// Answers and user actions that overlap: late replies must never land in the wrong place.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { historyText, openSession } from "../conversation.mjs";
import { openPage } from "../page.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Fires paste events one right after the other, each carrying one file. */
function pasteFiles(page, files) {
  return page.evaluate((list) => {
    const area = document.querySelector("[data-testid=composer-input]");
    for (const { name, type, content } of list) {
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], name, { type }));
      area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
    }
  }, files);
}

const attachmentNames = (page) => page.locator(".attachment .attachment-name").allInnerTexts();

export const tests = [
  {
    name: "a slow history of a session left behind does not replace the one chosen after it",
    async run(t) {
      const agent = await t.agent({ TASKHAND_FIXTURE_SLOW_PATHS: "/v1/sessions/s_sales_q1/messages=1500" });
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_weekly_brief" });
      await page.locator("button[data-session-id=s_sales_q1]").click();
      await page.locator("button[data-session-id=s_site_nav]").click();
      await eventually(() => historyText(page), (text) => text.includes("mobile menu"), { what: "second session's history" });
      await eventually(
        () => agent.records().some((r) => r.path === "/v1/sessions/s_sales_q1/messages" && r.status === 200),
        Boolean,
        { what: "slow history answered" },
      );
      await sleep(300);
      const shown = await historyText(page);
      assert.ok(shown.includes("mobile menu") && !shown.includes("Q1 sales"), shown);
      await auditView(page, "the conversation view");
      noViolations(page);
    },
  },
  {
    name: "a history re-read after a reconnect does not land in the session chosen meanwhile",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav", { TASKHAND_FIXTURE_SLOW_PATHS: "/v1/sessions/s_site_nav/messages=1500" });
      await page.locator("[data-testid=composer-input]").fill("Drop the connection");
      await page.keyboard.press("Enter");
      await eventually(
        () => agent.records().filter((r) => r.event === "ws" && r.path === "/ws/session/s_site_nav").length,
        (n) => n === 2,
        { what: "reconnected" },
      );
      await page.locator("button[data-session-id=s_sales_q1]").click();
      await eventually(() => historyText(page), (text) => text.includes("Q1 sales"), { what: "chosen session's history" });
      const reads = () => agent.records().filter((r) => r.path === "/v1/sessions/s_site_nav/messages" && r.status === 200).length;
      await eventually(reads, (n) => n >= 2, { what: "re-read answered" });
      await sleep(300);
      const shown = await historyText(page);
      assert.ok(shown.includes("Q1 sales") && !shown.includes("mobile menu"), shown);
      noViolations(page);
    },
  },
  {
    name: "two quick pastes keep both images",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await pasteFiles(page, [
        { name: "first.png", type: "image/png", content: "first image bytes" },
        { name: "second.png", type: "image/png", content: "second image, longer bytes" },
      ]);
      await eventually(() => attachmentNames(page), (names) => names.length === 2, { what: "both attachments" });
      await sleep(200);
      assert.deepEqual((await attachmentNames(page)).sort(), ["first.png", "second.png"]);
      await auditView(page, "the composer with attachments");
      noViolations(page);
    },
  },
  {
    name: "an attachment removed while another is read does not come back",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav", { TASKHAND_FIXTURE_SLOW_PATHS: "/v1/attachments/inspect-pdf=1200" });
      const input = page.locator("[data-testid=composer] input[type=file]");
      await input.setInputFiles([{ name: "notes.md", mimeType: "text/markdown", buffer: Buffer.from("# Notes") }]);
      await page.locator(".attachment", { hasText: "notes.md" }).waitFor();
      await input.setInputFiles([{ name: "report.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4\n1 0 obj << /Type /Page >>\n%%EOF") }]);
      await page.locator(".attachment", { hasText: "notes.md" }).locator(".attachment-remove").click();
      await page.locator(".attachment", { hasText: "report.pdf" }).waitFor();
      await sleep(200);
      assert.deepEqual(await attachmentNames(page), ["report.pdf"]);
      noViolations(page);
    },
  },
  {
    name: "a settings address with a broken escape still opens the page",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/settings/models?m=%E0" });
      await page.locator("[data-testid=settings]").waitFor({ timeout: 8000 });
      await auditView(page, "the settings view");
      noViolations(page);
    },
  },
];
