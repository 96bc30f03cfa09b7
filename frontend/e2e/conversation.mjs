// The conversation against the development agent server's canned turns.
import { auditView } from "./axe.mjs";
import { assert, eventually, noViolations } from "./assert.mjs";
import { openPage } from "./page.mjs";

/** The conversation's connection state as the view shows it; null while there is no view. */
export const connection = (page) => page.locator("[data-testid=conversation]").getAttribute("data-connection").catch(() => null);

export async function connected(page) {
  await eventually(() => connection(page), (state) => state === "connected", { what: "session socket open" });
}

/** A development agent server and the page on one of its sessions, its socket open. */
export async function openSession(t, sessionId, env = {}) {
  const agent = await t.agent(env);
  t.cleanups.push(agent.stop);
  const page = await openPage(t.context, t.pageOrigin, agent, { hash: `#/s/${sessionId}` });
  await connected(page);
  return { agent, page };
}

/** The session's side rail. */
export const rail = (page) => page.locator("[data-testid=session-rail]");

/** The conversation's rows as text; empty while there is no list. */
export const historyText = (page) => page.locator("[data-testid=history]").innerText().catch(() => "");

const text = (locator) => locator.innerText().catch(() => "");

export const conversationTests = [
  {
    name: "a message streams the reply and an approved tool call runs",
    async run(t) {
      const agent = await t.agent({ TASKHAND_FIXTURE_STREAM_MS: "40" });
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_sales_q1" });
      await connected(page);
      const socket = agent.records().find((r) => r.event === "ws" && r.path === "/ws/session/s_sales_q1");
      assert.deepEqual(socket.protocols, ["taskhand", "<token>"]);
      assert.equal(socket.accepted, true);
      assert.equal(socket.query.agent, "helpjob");
      assert.match(socket.query.workspace, /\/Documents\/quarterly-report$/);

      await page.locator("[data-testid=composer-input]").fill("Look at my workspace");
      await page.keyboard.press("Enter");
      await page.locator("[data-testid=user-message]", { hasText: "Look at my workspace" }).waitFor();
      // The answer arrives word by word before it is final.
      const partial = await eventually(() => text(page.locator("[data-testid=streaming]")), (s) => s.length > 0, { what: "streamed text" });
      assert.ok(!partial.includes("working with."), `still streaming: ${partial}`);
      await page.locator("[data-testid=approval-card]").waitFor();
      assert.match(await text(page.locator("[data-testid=approval-card]")), /run_command[\s\S]*ls -1/);
      assert.equal(await page.locator("[data-testid=tool-card]").last().getAttribute("data-status"), "…");
      await page.locator("[data-testid=stop-button]").waitFor();
      await auditView(page, "the conversation with an approval card");

      await page.locator("[data-testid=approve-once]").click();
      await eventually(() => page.locator("[data-testid=tool-card]").last().getAttribute("data-status"), (s) => s === "ok", { what: "tool finished" });
      assert.match(await page.locator("[data-testid=tool-preview]").last().textContent(), /sales-q1\.csv/);
      await page.locator("[data-testid=approval-card]").waitFor({ state: "detached" });
      await page.locator("[data-testid=assistant-message]", { hasText: "three files" }).waitFor();
      await page.locator("[data-testid=send-button]").waitFor();
      assert.match(await text(page.locator("[data-testid=context-size]")), /1\.6k/);
      await auditView(page, "a message streams the reply and an approved tool call runs");
      noViolations(page);
    },
  },
  {
    name: "a first message opens a new session that can be renamed and deleted",
    async run(t) {
      const agent = await t.agent({ TASKHAND_FIXTURE_STREAM_MS: "5" });
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "" });
      await page.locator("[data-testid=conversation]").waitFor();
      await page.locator(".nav-primary").click();
      await page.locator("[data-testid=composer-input]").fill("Plan the quarterly review");
      await page.locator("[data-testid=send-button]").click();
      const id = await eventually(
        () => page.locator("[data-testid=conversation]").getAttribute("data-session-id").catch(() => ""),
        (value) => /^s_[a-z0-9]+$/.test(value ?? ""),
        { what: "new session id" },
      );
      assert.equal(new URL(page.url()).hash, `#/s/${id}`);
      await page.locator("[data-testid=user-message]", { hasText: "Plan the quarterly review" }).waitFor();
      await page.locator("[data-testid=approve-deny]").click();
      await eventually(() => page.locator("[data-testid=tool-card]").last().getAttribute("data-status"), (s) => s === "denied", { what: "denied" });
      await page.locator("[data-testid=assistant-message]", { hasText: "left the files alone" }).waitFor();
      await page.locator("[data-testid=session-list]", { hasText: "Plan the quarterly review" }).waitFor();

      await page.locator("[data-testid=rename-session]").click();
      await page.locator("[data-testid=rename-input]").fill("Quarterly review");
      await page.keyboard.press("Enter");
      await eventually(() => text(page.locator("[data-testid=session-title]")), (s) => s === "Quarterly review", { what: "renamed" });
      const patch = agent.records().find((r) => r.event === "http" && r.method === "PATCH");
      assert.deepEqual([patch.path, patch.body], [`/v1/sessions/${id}`, { title: "Quarterly review" }]);

      await page.locator("[data-testid=delete-session]").click();
      await page.locator("[data-testid=confirm-delete]").click();
      await eventually(() => page.locator("[data-testid=conversation]").getAttribute("data-session-id"), (s) => s === "", { what: "left the session" });
      await eventually(() => text(page.locator("[data-testid=session-list]")), (s) => !s.includes("Quarterly review"), { what: "list without it" });
      await auditView(page, "a first message opens a new session that can be renamed and deleted");
      noViolations(page);
    },
  },
  {
    name: "after a dropped socket the page reconnects and re-reads the history",
    async run(t) {
      const agent = await t.agent();
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav" });
      await connected(page);
      await page.locator("[data-testid=composer-input]").fill("Drop the connection");
      await page.keyboard.press("Enter");
      await eventually(
        () => agent.records().filter((r) => r.event === "ws" && r.path === "/ws/session/s_site_nav").length,
        (n) => n === 2,
        { what: "second socket" },
      );
      await connected(page);
      // The history read after the reconnect replaces what the page showed; the message is there once.
      await eventually(
        () => agent.records().filter((r) => r.event === "http" && r.path === "/v1/sessions/s_site_nav/messages").length,
        (n) => n >= 2,
        { what: "history re-read" },
      );
      await eventually(() => page.locator("[data-testid=user-message]", { hasText: "Drop the connection" }).count(), (n) => n === 1, {
        what: "message shown once",
      });
      await auditView(page, "after a dropped socket the page reconnects and re-reads the history");
      noViolations(page);
    },
  },
  {
    name: "attached files go with the message and unsupported ones are left out",
    async run(t) {
      const agent = await t.agent({ TASKHAND_FIXTURE_STREAM_MS: "2" });
      t.cleanups.push(agent.stop);
      const page = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav" });
      await connected(page);
      await page.locator("[data-testid=composer] input[type=file]").setInputFiles([
        { name: "notes.md", mimeType: "text/markdown", buffer: Buffer.from("# Notes\n- ship it") },
        { name: "tool.exe", mimeType: "application/octet-stream", buffer: Buffer.from("MZ") },
      ]);
      await page.locator(".attachment", { hasText: "notes.md" }).waitFor();
      assert.equal(await page.locator(".attachment").count(), 1);
      await page.locator("[data-testid=composer-input]").fill("Summarise these");
      await page.locator("[data-testid=send-button]").click();
      await page.locator("[data-testid=user-message]", { hasText: "notes.md" }).waitFor();
      await page.locator("[data-testid=assistant-message]", { hasText: "I have your attachment" }).waitFor();
      assert.equal(await page.locator(".attachment").count(), 0);
      await auditView(page, "tool.exe\", mimeType: \"application/octet-stream");
      noViolations(page);
    },
  },
];
