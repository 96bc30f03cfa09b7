// Agent replies written in Markdown: formatted as their elements, raw HTML inert, links
// through the shell's opener, and each block in its own direction inside the Arabic page.
import { assert, eventually, noViolations } from "../assert.mjs";
import { auditView } from "../axe.mjs";
import { connected } from "../conversation.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

const FORMATTED_TEXT = "Show formatted text";

/** The page on a session with the formatted reply streamed into it. */
async function formattedReply(t, overrides = {}) {
  const agent = await withAgent(t, { TASKHAND_FIXTURE_STREAM_MS: "5" });
  const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_weekly_brief", opener: true, ...overrides });
  await connected(page);
  await page.locator("[data-testid=composer-input]").fill(FORMATTED_TEXT);
  await page.keyboard.press("Enter");
  const reply = page.locator("[data-testid=assistant-message]", { hasText: "Findings" });
  await reply.waitFor();
  return { page, reply };
}

export const tests = [
  {
    name: "formatted text: each Markdown element of a reply renders as that element, code in the monospace font",
    async run(t) {
      const { page, reply } = await formattedReply(t);
      const elements = [
        ["h2", "Findings"],
        ["strong", "nearly done"],
        ["em", "intro"],
        ["del", "the appendix"],
        ["p code", "npm ci"],
        ["ul > li", "first point"],
        ["ol > li + li", "two"],
        ["li input[type=checkbox][disabled]:checked", ""],
        ["table td[align=right]", "1200"],
        ["pre code", "def total(rows):"],
        ["a[href='https://example.com/guide']", "the guide"],
        ["a.md-image[href='https://example.com/chart.png']", "the chart"],
      ];
      for (const [selector, text] of elements) {
        const found = reply.locator(selector).first();
        assert.equal(await found.count(), 1, `${selector} is in the reply`);
        if (text) assert.match(await found.innerText(), new RegExp(text.replace(/[()]/g, "\\$&")), selector);
      }
      assert.equal(await reply.locator("img").count(), 0, "an image in a reply is never fetched");
      const code = await reply.locator("pre").evaluate((pre) => ({
        font: getComputedStyle(pre.querySelector("code")).fontFamily,
        overflow: getComputedStyle(pre).overflowX,
        scrolls: pre.scrollWidth > pre.clientWidth,
      }));
      assert.match(code.font, /JetBrains Mono/);
      assert.equal(code.overflow, "auto");
      assert.ok(code.scrolls, "the long code line scrolls sideways instead of wrapping");
      await auditView(page, "a formatted reply");
      noViolations(page);
    },
  },
  {
    name: "formatted text: raw HTML in a reply is shown as text and runs nothing; a link opens through the opener",
    async run(t) {
      const { page, reply } = await formattedReply(t);
      const shown = await reply.innerText();
      assert.match(shown, /<img src=x onerror="window\.__injected = 'img'">/);
      assert.match(shown, /<script>window\.__injected = 'script'<\/script>/);
      assert.equal(await reply.locator("script, img, [onerror]").count(), 0);
      assert.equal(await page.evaluate(() => window.__injected ?? null), null);

      const before = page.url();
      await reply.locator("a", { hasText: "the guide" }).click();
      const opened = await eventually(
        () => page.evaluate(() => window.__stubCalls.filter((c) => c.cmd === "opener.openUrl").map((c) => c.args.url)),
        (urls) => urls.length === 1,
        { what: "the link handed to the opener" },
      );
      assert.deepEqual(opened, ["https://example.com/guide"]);
      assert.equal(page.url(), before, "the page did not navigate");
      assert.equal(t.context.pages().length, 1, "no window of its own opened");
      noViolations(page);
    },
  },
  {
    name: "formatted text: in Arabic an English reply and its code read left to right, and the back arrow mirrors",
    async run(t) {
      const { page, reply } = await formattedReply(t, { storage: { "taskhand.lang": "ar" } });
      assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl");
      const direction = (selector) => reply.locator(selector).first().evaluate((e) => [e.getAttribute("dir"), getComputedStyle(e).direction]);
      assert.deepEqual(await direction("p"), ["auto", "ltr"]);
      assert.deepEqual(await direction("ul"), ["auto", "ltr"]);
      assert.deepEqual(await direction("table"), ["auto", "ltr"]);
      assert.deepEqual(await direction("pre"), ["ltr", "ltr"]);
      assert.deepEqual(await direction("p code"), ["ltr", "ltr"]);
      await auditView(page, "an English formatted reply in the Arabic page");

      await page.keyboard.press("Control+,");
      const back = page.locator(".settings-back .icon");
      await back.waitFor();
      assert.match(await back.evaluate((icon) => getComputedStyle(icon).transform), /^matrix\(-1, 0, 0, 1/);
      noViolations(page);
    },
  },
];
