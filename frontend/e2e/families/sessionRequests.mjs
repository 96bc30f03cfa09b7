// Every kind of request card the session socket brings, and what each answer sends.
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { openSession } from "../conversation.mjs";

const sentOf = (agent, type) => agent.records().filter((r) => r.event === "ws-message" && r.message.type === type).map((r) => r.message);

export const tests = [
  {
    name: "request cards show their fields and answer with the chosen decision, mode, members and options",
    async run(t) {
      const { agent, page } = await openSession(t, "s_weekly_brief");
      await page.locator("[data-testid=composer-input]").fill("Show every kind of request");
      await page.keyboard.press("Enter");
      const approval = page.locator("[data-testid=approval-card]");
      await approval.waitFor();
      assert.match(await approval.innerText(), /pypi\.org · blocked 4 s ago[\s\S]*files\.pythonhosted\.org/);
      assert.match(await approval.innerText(), /The reviewer was not sure[\s\S]*The reviewer asks you to decide\./);
      const decisions = await approval.locator(".request-actions button").allInnerTexts();
      assert.deepEqual(decisions, [
        "Allow once", "Allow for this run", "Always allow this tool", "Always allow this site", "Always allow these hosts",
        "Always for this task", "Trust this source", "Read-only for this session", "Deny",
      ]);
      await page.locator("[data-testid=question-card]").waitFor();
      const teamCard = await page.locator("[data-testid=request-team]").innerText();
      for (const shown of [/Planned items\s+Find broken links\s+Repair the links/, /Offer\s+credits\s*40\s+speed\s*fast/, /Also connected\s+GitHub/, /Lead mode: coordinator/, /Lead model: qwen3:8b/, /Model options\s+qwen3:8b\s+llama3\.2:3b/, /Models that can run\s+qwen3:8b/]) {
        assert.match(teamCard, shown);
      }
      await auditView(page, "the conversation with every kind of request");

      await approval.getByRole("button", { name: "Always allow these hosts" }).click();
      const tool = page.locator("[data-testid=request-tool]");
      assert.equal(await tool.getByRole("button", { name: "Install" }).count(), 0, "installable must be exactly true");
      await tool.getByRole("button", { name: "Continue without it" }).click();
      await page.locator("[data-testid=request-connector]").getByRole("button", { name: "Grant access" }).click();
      const plan = page.locator("[data-testid=request-plan]");
      await plan.getByTestId("plan-mode").selectOption("auto-approve");
      await plan.getByRole("button", { name: "Approve" }).click();
      const team = page.locator("[data-testid=request-team]");
      await team.getByRole("checkbox", { name: "Fixer" }).uncheck();
      await team.getByRole("checkbox", { name: "Let the team chat" }).check();
      await team.getByRole("button", { name: "Approve" }).click();
      const question = page.locator("[data-testid=question-card]");
      await question.getByRole("checkbox", { name: "Shop" }).check();
      await question.getByRole("checkbox", { name: "Docs" }).check();
      await question.getByRole("button", { name: "Answer" }).click();

      await eventually(() => sentOf(agent, "question_response").length, (n) => n === 1, { what: "all answers" });
      assert.deepEqual(sentOf(agent, "approval"), [{ type: "approval", decision: "always_domain" }]);
      assert.deepEqual(sentOf(agent, "tool_response"), [{ type: "tool_response", approved: false }]);
      assert.deepEqual(sentOf(agent, "connector_response"), [{ type: "connector_response", approved: true }]);
      assert.deepEqual(sentOf(agent, "plan_response"), [{ type: "plan_response", approved: true, mode: "auto-approve" }]);
      assert.deepEqual(sentOf(agent, "team_response"), [{ type: "team_response", approved: true, enable_chat: true, members: [{ name: "Checker" }] }]);
      assert.deepEqual(sentOf(agent, "question_response"), [{ type: "question_response", answer: "Docs, Shop" }]);
      assert.equal(await page.locator("[data-testid=mode-select]").inputValue(), "auto-approve");
      noViolations(page);
    },
  },
  {
    name: "a team proposal without members is approved with only the decision; the chat choice goes out once made",
    async run(t) {
      const { agent, page } = await openSession(t, "s_weekly_brief");
      const propose = async () => {
        await page.locator("[data-testid=composer-input]").fill("Propose a team without members");
        await page.keyboard.press("Enter");
        const card = page.locator("[data-testid=request-team]").last();
        await card.getByRole("button", { name: "Approve" }).waitFor();
        return card;
      };
      let card = await propose();
      await auditView(page, "a team proposal without members");
      await card.getByRole("button", { name: "Approve" }).click();
      await eventually(() => sentOf(agent, "team_response"), (list) => list.length === 1, { what: "first answer" });
      await page.locator("[data-testid=stop-button]").click();
      await page.locator("[data-testid=send-button]").waitFor();
      card = await propose();
      await card.getByRole("checkbox", { name: "Let the team chat" }).check();
      await card.getByRole("checkbox", { name: "Let the team chat" }).uncheck();
      await card.getByRole("button", { name: "Approve" }).click();
      await eventually(() => sentOf(agent, "team_response"), (list) => list.length === 2, { what: "second answer" });
      assert.deepEqual(sentOf(agent, "team_response"), [
        { type: "team_response", approved: true },
        { type: "team_response", approved: true, enable_chat: false },
      ]);
      noViolations(page);
    },
  },
];
