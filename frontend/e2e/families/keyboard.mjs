// The keyboard alone: a visible focus ring on every control, questions that open on their safe
// choice and close on Escape, dialogs that hand the focus back.
import { auditView } from "../axe.mjs";
import { assert, noViolations } from "../assert.mjs";
import { openSession } from "../conversation.mjs";

// What the focused control shows: its own outline, or the ring of the chip or composer around it.
const focusRing = (page) =>
  page.evaluate(() => {
    const control = document.activeElement;
    if (!control || control === document.body) return { control: "body", ring: true };
    const holder = control.closest(".model-chip, .select-chip, .composer");
    const ring = (e) => {
      const style = getComputedStyle(e);
      return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
    };
    // A control drawn invisibly over its chip needs the chip's ring.
    const hidden = getComputedStyle(control).opacity === "0";
    const ringed = (!hidden && ring(control)) || (holder !== null && ring(holder));
    return { control: `${control.tagName} ${control.getAttribute("aria-label") ?? control.textContent?.trim().slice(0, 24)}`, ring: ringed };
  });
const focused = (page) => page.evaluate(() => document.activeElement?.getAttribute("data-testid") ?? document.activeElement?.textContent?.trim());

export const tests = [
  {
    name: "keyboard: every control of the session view shows a focus ring as Tab walks it",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      await page.locator("[data-testid=session-rail] [data-testid=board]").waitFor();
      const missing = [];
      const seen = new Set();
      for (let step = 0; step < 60; step++) {
        await page.keyboard.press("Tab");
        const { control, ring } = await focusRing(page);
        if (seen.has(control)) break;
        seen.add(control);
        if (!ring) missing.push(control);
      }
      assert.ok(seen.size > 20, `walked ${seen.size} controls`);
      assert.deepEqual(missing, []);
      noViolations(page);
    },
  },
  {
    name: "keyboard: deleting a session asks with the focus on Cancel, Escape keeps it and focus returns",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav");
      const remove = page.locator("[data-testid=delete-session]");
      await remove.focus();
      await page.keyboard.press("Enter");
      assert.equal(await focused(page), "keep-session");
      await auditView(page, "the delete question");
      await page.keyboard.press("Escape");
      await page.locator("[data-testid=keep-session]").waitFor({ state: "detached" });
      assert.equal(await focused(page), "delete-session");
      assert.equal(agent.records().filter((r) => r.event === "http" && r.method === "DELETE").length, 0);

      const rename = page.locator("[data-testid=rename-session]");
      await rename.focus();
      await page.keyboard.press("Enter");
      assert.equal(await focused(page), "rename-input");
      await page.keyboard.press("Escape");
      assert.equal(await focused(page), "rename-session");
      noViolations(page);
    },
  },
  {
    name: "keyboard: a routine's delete question and the folder dialog close on Escape and give the focus back",
    async run(t) {
      const { page } = await openSession(t, "s_site_nav");
      const chooser = page.locator("[data-testid=workspace-chooser]");
      await page.locator("[data-testid=workspace-button]").focus();
      await page.keyboard.press("Enter");
      await chooser.waitFor();
      await auditView(page, "the folder dialog");
      // Tab stays inside the open dialog.
      for (let step = 0; step < 8; step++) await page.keyboard.press("Tab");
      assert.ok(await chooser.evaluate((dialog) => dialog.contains(document.activeElement)), "focus inside the dialog");
      await page.keyboard.press("Escape");
      await chooser.waitFor({ state: "detached" });
      assert.equal(await focused(page), "workspace-button");

      await page.locator("[data-testid=nav-rail]").getByRole("button", { name: "Routines" }).click();
      const remove = page.getByRole("button", { name: "Delete", exact: true }).first();
      await remove.focus();
      await page.keyboard.press("Enter");
      const question = page.getByRole("group", { name: /Delete the routine/ });
      await question.waitFor();
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Keep");
      await page.keyboard.press("Escape");
      await question.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Delete");
      noViolations(page);
    },
  },
];
