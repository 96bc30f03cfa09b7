// Conversation benchmarks of the web interface, in Chromium against the development agent
// server, each figure a ratio to a bare page that writes the same texts as plain text:
//   - streaming a 20,000-character Markdown reply in 2,000 deltas: main-thread time per delta;
//   - opening a history of 1,000 such replies, and one of 5,000 shorter messages: time until
//     the history is painted and the composer usable;
//   - idle with the 5,000-message session open: main-thread share and long tasks over 20 s,
//     against a session of two messages.
// Not a test: it prints the figures and the goals beside them.
//   cd frontend && npx vite build && cd .. && node bench/web/conversation.mjs [--runs=3]
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const frontend = join(here, "..", "..", "frontend");
const { chromium } = createRequire(join(frontend, "package.json"))("playwright-core");
const fromE2e = (name) => import(pathToFileURL(join(frontend, "e2e", name)).href);
const { CHROMIUM_ARGS, chromiumPath } = await fromE2e("browser.mjs");
const { freePort, startAgentServer, startPageServer } = await fromE2e("servers.mjs");
const { openPage } = await fromE2e("page.mjs");

const TOKEN = "0123456789abcdef".repeat(4);
const RUNS = Number(process.argv.find((a) => a.startsWith("--runs="))?.slice(7) ?? 3);
const IDLE_MS = 20_000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function startPlainPage() {
  const html = readFileSync(join(here, "plainPage.html"));
  const server = createServer((_, res) => {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });
    res.end(html);
  });
  const port = await freePort();
  await new Promise((done) => server.listen(port, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) };
}

async function mainThreadMs(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  return async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "TaskDuration").value * 1000;
  };
}

const plainUrl = (plain, agent) => `${plain.origin}/?${new URLSearchParams({ http: agent.http, ws: agent.ws, token: TOKEN })}`;

async function streamFormatted(context, pages, agent) {
  const page = await openPage(context, pages.origin, agent, { hash: "#/s/s_weekly_brief" });
  await page.locator("[data-testid=conversation][data-connection=connected]").waitFor();
  const busy = await mainThreadMs(page);
  const before = await busy();
  await page.locator("[data-testid=composer-input]").fill("Write a long reply");
  await page.keyboard.press("Enter");
  await page.locator("[data-testid=assistant-message]", { hasText: "Step 1:" }).waitFor({ timeout: 120_000 });
  await page.locator("[data-testid=send-button]").waitFor();
  const ms = (await busy()) - before;
  await page.close();
  return ms;
}

async function streamPlain(context, plain, agent) {
  const page = await context.newPage();
  await page.goto(plainUrl(plain, agent));
  const busy = await mainThreadMs(page);
  const before = await busy();
  await page.evaluate(() => window.streamReply("s_weekly_brief", "Write a long reply"));
  const ms = (await busy()) - before;
  await page.close();
  return ms;
}

// Milliseconds from the start of the page's load until the end of the history is painted.
async function openFormatted(context, pages, agent, lastText) {
  const page = await openPage(context, pages.origin, agent, { hash: "#/s/s_long_history" });
  await page.locator("[data-testid=assistant-message]", { hasText: lastText }).waitFor({ timeout: 300_000 });
  const at = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));
  if (!(await page.locator("[data-testid=composer-input]").isEditable())) throw new Error("the composer is not usable");
  await page.close();
  return at;
}

async function openPlain(context, plain, agent) {
  const page = await context.newPage();
  await page.goto(plainUrl(plain, agent));
  const at = await page.evaluate(() => window.openHistory("s_long_history"));
  await page.close();
  return at;
}

// Main-thread share and long tasks while the page sits on a session for IDLE_MS.
async function idle(context, pages, agent, hash) {
  const page = await openPage(context, pages.origin, agent, { hash });
  await page.locator("[data-testid=conversation][data-connection=connected]").waitFor({ timeout: 300_000 });
  await page.waitForTimeout(2000);
  await page.evaluate(() => {
    window.__longTasks = 0;
    new PerformanceObserver((list) => (window.__longTasks += list.getEntries().length)).observe({ type: "longtask" });
  });
  const busy = await mainThreadMs(page);
  const before = await busy();
  await page.waitForTimeout(IDLE_MS);
  const share = ((await busy()) - before) / IDLE_MS;
  const longTasks = await page.evaluate(() => window.__longTasks);
  await page.close();
  return { share, longTasks };
}

async function withServers(env, run) {
  const pages = await startPageServer();
  const plain = await startPlainPage();
  const agent = await startAgentServer({ token: TOKEN, pageOrigin: pages.origin, env: { TASKHAND_FIXTURE_ORIGINS: `${pages.origin},${plain.origin}`, ...env } });
  try {
    return await run({ pages, plain, agent: { ...agent, token: TOKEN } });
  } finally {
    await agent.stop();
    await plain.close();
    await pages.close();
  }
}

const line = (what, ours, base, unit, goal) =>
  console.log(`${what}: ${ours.toFixed(2)} ${unit} against ${base.toFixed(2)} ${unit} plain, ratio ${(ours / base).toFixed(2)} (goal at most ${goal})`);

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
const context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
try {
  const DELTAS = 2000;
  await withServers({ TASKHAND_FIXTURE_STREAM_MS: "2", TASKHAND_FIXTURE_LONG_REPLY_DELTAS: String(DELTAS) }, async ({ pages, plain, agent }) => {
    const ours = [];
    const base = [];
    for (let run = 0; run < RUNS; run++) {
      ours.push((await streamFormatted(context, pages, agent)) / DELTAS);
      base.push((await streamPlain(context, plain, agent)) / DELTAS);
    }
    line("streaming a 20,000-character reply in 2,000 deltas, main thread per delta", median(ours), median(base), "ms", 1.5);
  });

  for (const [spec, lastText, goal] of [
    ["1000x20000", "Answer 500.", 2],
    ["5000x1000", "Answer 2500.", 2],
  ]) {
    await withServers({ TASKHAND_FIXTURE_LONG_HISTORY: spec }, async ({ pages, plain, agent }) => {
      const ours = [];
      const base = [];
      for (let run = 0; run < RUNS; run++) {
        ours.push(await openFormatted(context, pages, agent, lastText));
        base.push(await openPlain(context, plain, agent));
      }
      line(`opening a history of ${spec.replace("x", " messages of about ")} characters, to the painted end`, median(ours), median(base), "ms", goal);
    });
  }

  await withServers({ TASKHAND_FIXTURE_LONG_HISTORY: "5000x1000" }, async ({ pages, agent }) => {
    const long = await idle(context, pages, agent, "#/s/s_long_history");
    const short = await idle(context, pages, agent, "#/s/s_weekly_brief");
    console.log(
      `idle for ${IDLE_MS / 1000} s on a 5,000-message session: main thread ${(long.share * 100).toFixed(2)} %, ${long.longTasks} long tasks; ` +
        `on a 2-message session ${(short.share * 100).toFixed(2)} %, ${short.longTasks} long tasks; ratio ${(long.share / short.share).toFixed(2)} (goal: no long tasks, ratio about 1)`,
    );
  });
} finally {
  await context.close();
  await browser.close();
}
