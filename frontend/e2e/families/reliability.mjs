// How the page holds up when the agent server misbehaves: connections that stop answering,
// slow answers, a server that goes away or comes up late, and two tabs of one page.
import { startFaultProxy } from "../../../tests/fixtures/agent-server/faultProxy.mjs";
import { CURRENT_MODEL } from "../../../tests/fixtures/agent-server/data.mjs";
import { auditView } from "../axe.mjs";
import { assert, eventually, noViolations } from "../assert.mjs";
import { connected, connection, historyText, openSession } from "../conversation.mjs";
import { openPage } from "../page.mjs";
import { withAgent } from "../received.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const send = (page) => page.locator("[data-testid=composer-input]").press("Enter");
const composerText = (page) => page.locator("[data-testid=composer-input]").inputValue();
const sentTexts = (agent) => agent.records().filter((r) => r.event === "ws-message" && r.message?.type === "user_message").map((r) => r.message.text);
const sessionSockets = (agent, id) => agent.records().filter((r) => r.event === "ws" && r.path === `/ws/session/${id}`).length;

/** The development agent server behind a fault proxy; the page talks to the proxy. */
async function behindProxy(t, env = {}) {
  const agent = await withAgent(t, env);
  const proxy = await startFaultProxy({ targetPort: Number(new URL(agent.http).port) });
  t.cleanups.push(() => proxy.close());
  return { agent, proxy, through: { http: proxy.http, ws: proxy.ws, token: agent.token } };
}

async function sessionBehindProxy(t, sessionId) {
  const { agent, proxy, through } = await behindProxy(t);
  const page = await openPage(t.context, t.pageOrigin, through, { hash: `#/s/${sessionId}` });
  await connected(page);
  return { agent, proxy, page };
}

// Counts the page's requests per address while they wait for their answer.
function countRequests() {
  const stats = {};
  window.__requestStats = stats;
  const send = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = new URL(typeof input === "string" ? input : input.url, location.href);
    const key = url.pathname + url.search;
    const entry = (stats[key] ??= { started: 0, pending: 0, most: 0 });
    entry.started++;
    entry.pending++;
    entry.most = Math.max(entry.most, entry.pending);
    return send(input, init).finally(() => entry.pending--);
  };
}
const requestStats = (page) => page.evaluate(() => window.__requestStats);

export const tests = [
  {
    name: "reliability: a session socket that stops answering without closing is given up and reconnected",
    timeoutMs: 75_000,
    async run(t) {
      const { agent, proxy, page } = await sessionBehindProxy(t, "s_site_nav");
      proxy.setMode("blackhole");
      await page.locator("[data-testid=composer-input]").fill("Are you there?");
      await send(page);
      // Silence while the message waits, then a failed health check: the page drops the socket.
      await eventually(() => connection(page), (state) => state !== "connected", { timeout: 25_000, what: "half-open socket noticed" });
      proxy.setMode("pass");
      // The message that went into the silent connection is back in the composer.
      assert.equal(await composerText(page), "Are you there?");
      await eventually(() => connection(page), (state) => state === "connected", { timeout: 25_000, what: "reconnected" });
      assert.ok(sessionSockets(agent, "s_site_nav") >= 2);
      await send(page);
      await eventually(() => sentTexts(agent), (texts) => texts.includes("Are you there?"), { what: "message delivered" });
      await auditView(page, "the conversation after a reconnect");
      noViolations(page);
    },
  },
  {
    name: "reliability: under a slow server the session's and the inbox view's re-reads never run beside themselves",
    timeoutMs: 75_000,
    async run(t) {
      await t.context.addInitScript(countRequests);
      const { page } = await openSession(t, "s_site_nav", { TASKHAND_FIXTURE_SLOW_PATHS: "/v1/sessions/s_site_nav/unattended=6000,/v1/inbox=6000" });
      // Answers take 6 s, the re-reads come every 4 s (the inbox view every 5 s).
      await sleep(8_500);
      const session = await requestStats(page);
      for (const key of ["/v1/sessions/s_site_nav/unattended", "/v1/inbox?session_id=s_site_nav"]) {
        assert.ok(session[key], `${key} was read`);
        assert.equal(session[key].most, 1, `${key}: ${JSON.stringify(session[key])}`);
      }
      await page.locator("[data-testid=open-inbox]").click();
      await page.locator("[data-testid=inbox]").waitFor();
      await sleep(7_000);
      const inbox = (await requestStats(page))["/v1/inbox?state=pending"];
      assert.ok(inbox, "the inbox view read its items");
      assert.equal(inbox.most, 1, JSON.stringify(inbox));
      noViolations(page);
    },
  },
  {
    name: "reliability: text sent while the session socket is down stays in the composer until it can go",
    timeoutMs: 45_000,
    async run(t) {
      const { agent, proxy, page } = await sessionBehindProxy(t, "s_site_nav");
      proxy.setMode("down");
      await eventually(() => connection(page), (state) => state === "disconnected", { what: "disconnected shown" });
      assert.match(await page.locator("[data-testid=connection-label]").innerText(), /Disconnected/);
      await page.locator("[data-testid=composer-input]").fill("Keep this for me");
      await send(page);
      await page.locator("[data-testid=composer-notice]").waitFor();
      assert.equal(await composerText(page), "Keep this for me");
      assert.ok(!(await historyText(page)).includes("Keep this for me"));
      assert.equal(await page.locator("[data-testid=stop-button]").count(), 0);
      await auditView(page, "the disconnected conversation");
      proxy.setMode("pass");
      await eventually(() => connection(page), (state) => state === "connected", { timeout: 20_000, what: "reconnected" });
      await page.locator("[data-testid=composer-notice]").waitFor({ state: "detached" });
      await send(page);
      await eventually(() => sentTexts(agent), (texts) => texts.includes("Keep this for me"), { what: "kept text sent" });
      assert.equal(await composerText(page), "");
      noViolations(page);
    },
  },
  {
    name: "reliability: a history re-read that fails keeps the conversation shown",
    async run(t) {
      const { agent, page } = await openSession(t, "s_site_nav", { TASKHAND_FIXTURE_FAILING_PATHS: "/v1/sessions/s_site_nav/messages=1" });
      await eventually(() => historyText(page), (text) => text.includes("mobile menu"), { what: "history shown" });
      await page.locator("[data-testid=composer-input]").fill("Drop the connection");
      await send(page);
      await eventually(() => sessionSockets(agent, "s_site_nav"), (n) => n === 2, { what: "reconnected" });
      await eventually(
        () => agent.records().filter((r) => r.path === "/v1/sessions/s_site_nav/messages" && r.status === 502).length,
        (n) => n >= 1,
        { what: "failed re-read" },
      );
      await eventually(() => historyText(page), (text) => text.includes("Couldn't reload this conversation"), { what: "notice" });
      assert.ok((await historyText(page)).includes("mobile menu"));
      await auditView(page, "the conversation after a failed re-read");
      noViolations(page);
    },
  },
  {
    name: "reliability: two tabs of one session keep their own drafts across a reload",
    async run(t) {
      const { agent, page: first } = await openSession(t, "s_site_nav");
      const second = await openPage(t.context, t.pageOrigin, agent, { hash: "#/s/s_site_nav" });
      await connected(second);
      const long = "twenty-two characters!";
      await first.locator("[data-testid=composer-input]").fill(long);
      await second.locator("[data-testid=composer-input]").pressSequentially("k");
      await first.reload();
      await connected(first);
      assert.equal(await composerText(first), long);
      await second.reload();
      await connected(second);
      assert.equal(await composerText(second), "k");
      noViolations(first);
      noViolations(second);
    },
  },
  {
    name: "reliability: a server that answers only after the start gave up is picked up without a reload",
    timeoutMs: 90_000,
    async run(t) {
      const { agent, proxy, through } = await behindProxy(t);
      proxy.setMode("down");
      const page = await openPage(t.context, t.pageOrigin, through);
      // The start's health tries take about 20 s; then the page says the server is not answering.
      await page.locator("[data-testid=server-not-answering]").waitFor({ timeout: 35_000 });
      assert.match(await page.locator("[data-testid=session-list]").innerText(), /not answering/);
      await auditView(page, "the page while the agent server is not answering");
      await page.locator("[data-testid=composer-input]").fill("First words");
      await send(page);
      await page.locator("[data-testid=composer-notice]").waitFor();
      assert.equal(await composerText(page), "First words");

      proxy.setMode("pass");
      await page.locator("[data-testid=server-not-answering]").waitFor({ state: "detached", timeout: 15_000 });
      await page.locator("button[data-session-id=s_site_nav]").waitFor({ timeout: 15_000 });
      // The start's reads ran again: the composer names the server's model.
      await page.locator(`[data-testid=current-model][data-model="${CURRENT_MODEL}"]`).waitFor({ timeout: 15_000 });
      await eventually(() => agent.records().some((r) => r.event === "ws" && r.path === "/ws/events"), Boolean, { what: "events socket opened" });
      await send(page);
      await eventually(() => sentTexts(agent), (texts) => texts.includes("First words"), { timeout: 15_000, what: "first message sent" });
      await page.locator("[data-testid=user-message]", { hasText: "First words" }).waitFor();
      noViolations(page);
    },
  },
];
