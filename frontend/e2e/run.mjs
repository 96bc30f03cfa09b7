// Browser tests of the built pages against the development agent server, in Debian's
// Chromium driven by playwright-core. `--screenshots` also writes the frame's pictures.
import { existsSync, mkdirSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { CHROMIUM_ARGS, chromiumPath } from "./browser.mjs";
import { startAgentServer, startPageServer } from "./servers.mjs";
import { tests } from "./tests.mjs";
import { conversationTests } from "./conversation.mjs";
import { takeBootScreenshots, takeScreenshots } from "./screenshots.mjs";
import { takeConversationScreenshots } from "./conversation-shots.mjs";

const here = dirname(fileURLToPath(import.meta.url));

// Each feature family keeps its browser tests in a module of e2e/families/ that exports `tests`.
async function familyTests() {
  const folder = join(here, "families");
  if (!existsSync(folder)) return [];
  const names = readdirSync(folder).filter((name) => name.endsWith(".mjs")).sort();
  const modules = await Promise.all(names.map((name) => import(pathToFileURL(join(folder, name)).href)));
  return modules.flatMap((module) => module.tests);
}
const TOKEN = "0123456789abcdef".repeat(4);
const TEST_TIMEOUT_MS = 30_000;

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function main() {
  const only = process.argv.find((a) => a.startsWith("--only="))?.slice("--only=".length);
  const pages = await startPageServer();
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
  let passed = 0;
  let failed = 0;
  try {
    const env = {
      pageOrigin: pages.origin,
      token: TOKEN,
      async agent(envOverrides = {}) {
        const server = await startAgentServer({ token: TOKEN, pageOrigin: pages.origin, env: envOverrides });
        return { ...server, token: TOKEN };
      },
    };
    for (const test of [...tests, ...conversationTests, ...(await familyTests())]) {
      if (only && !test.name.includes(only)) continue;
      const context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
      const cleanups = [];
      try {
        // A test that has to outwait the page's own timers (the start's health tries) says so.
        await withTimeout(test.run({ ...env, context, cleanups }), test.timeoutMs ?? TEST_TIMEOUT_MS, test.name);
        passed++;
        console.log(`ok - ${test.name}`);
      } catch (error) {
        failed++;
        console.log(`not ok - ${test.name}\n  ${String(error?.stack ?? error).split("\n").join("\n  ")}`);
      } finally {
        await context.close();
        for (const cleanup of cleanups.reverse()) await cleanup();
      }
    }
    if (process.argv.includes("--screenshots")) {
      const out = join(here, "out");
      mkdirSync(out, { recursive: true });
      await takeScreenshots(browser, env, out);
      await takeBootScreenshots(browser, env, out);
      await takeConversationScreenshots(browser, env, out);
    }
  } finally {
    await browser.close();
    await pages.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

await main();
