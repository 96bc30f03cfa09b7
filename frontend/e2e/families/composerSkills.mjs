// The composer's skill picker against the development agent server's skills.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { connected, openSession } from "../conversation.mjs";

export const tests = [
  {
    name: "a skill chosen in the composer is kept in the draft and goes out with the user message",
    async run(t) {
      const { agent, page } = await openSession(t, "s_weekly_brief", { TASKHAND_FIXTURE_STREAM_MS: "2" });
      const select = page.locator("[data-testid=skill-select]");
      await eventually(() => select.locator("option").count(), (n) => n === 4, { what: "skills listed" });
      await select.selectOption("weekly-brief");
      await page.locator("[data-testid=composer-input]").fill("Use the notes from Monday");
      await auditView(page, "the composer with a skill chosen");

      await page.reload();
      await connected(page);
      assert.equal(await page.locator("[data-testid=skill-chip]").innerText(), "/weekly-brief");
      assert.equal(await page.locator("[data-testid=composer-input]").inputValue(), "Use the notes from Monday");

      await page.locator("[data-testid=send-button]").click();
      await page.locator("[data-testid=user-message]", { hasText: "/weekly-brief Use the notes from Monday" }).waitFor();
      const sent = await eventually(
        () => agent.records().find((r) => r.event === "ws-message" && r.message.type === "user_message"),
        Boolean,
        { what: "user_message" },
      );
      assert.deepEqual({ text: sent.message.text, skill: sent.message.skill }, { text: "Use the notes from Monday", skill: "weekly-brief" });
      assert.equal(await page.locator("[data-testid=skill-chip]").innerText(), "Skill");
      const skills = agent.records().filter((r) => r.event === "http" && r.path === "/v1/sessions/s_weekly_brief/skills");
      assert.ok(skills.length >= 1, "the session's own skills were read");
      noViolations(page);
    },
  },
];
