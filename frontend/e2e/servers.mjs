// The servers a browser test needs: the built pages under the application's policy, and
// the development agent server.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const DIST = resolve(here, "..", "dist");
const AGENT_SERVER = resolve(here, "..", "..", "tests", "fixtures", "agent-server", "taskhand-server");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".txt": "text/plain; charset=utf-8",
  ".pdf": "application/pdf",
  ".csv": "text/csv",
  ".webp": "image/webp",
};

export function freePort() {
  return new Promise((done) => {
    const probe = createNetServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

/** The hash of the page's one inline script, taken between its tags exactly as written. */
export function inlineScriptHash(html) {
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)];
  if (scripts.length !== 1) throw new Error(`expected one inline script, found ${scripts.length}`);
  return `'sha256-${createHash("sha256").update(scripts[0][1]).digest("base64")}'`;
}

// The application's policy; scripts are allowed by 'self' and the inline script's hash.
export function pagePolicy(html) {
  return [
    "default-src 'self'",
    `script-src 'self' ${inlineScriptHash(html)}`,
    "style-src 'self' 'unsafe-inline'",
    "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:* ws://127.0.0.1:* https://cloud.brimly.example",
    "font-src 'self' data:",
    "img-src 'self' data: blob:",
    "frame-src 'self' blob: data: http://127.0.0.1:*",
    "worker-src 'self' blob:",
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
}

/** Serves dist/; unknown paths fall back to the page, as the asset table does. */
export async function startPageServer() {
  const index = readFileSync(join(DIST, "index.html"), "utf8");
  const policy = pagePolicy(index);
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(DIST, path);
    const found = file.startsWith(DIST) && path !== "/" && existsSync(file) && !file.endsWith("/");
    const target = found ? file : join(DIST, "index.html");
    const type = TYPES[extname(target)] ?? "application/octet-stream";
    const headers = { "Content-Type": type, "Cache-Control": "no-store" };
    if (target.endsWith(".html")) headers["Content-Security-Policy"] = policy;
    try {
      const body = await readFile(target);
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  const port = await freePort();
  await new Promise((done) => server.listen(port, "127.0.0.1", done));
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) };
}

export async function startAgentServer({ token, pageOrigin, env = {} }) {
  const dir = mkdtempSync(join(tmpdir(), "brimly-e2e-"));
  const recordPath = join(dir, "record.jsonl");
  const port = await freePort();
  const child = spawn(AGENT_SERVER, ["--host", "127.0.0.1", "--port", String(port)], {
    env: {
      PATH: process.env.PATH,
      HOME: "/home/tester",
      HELPMATE_API_TOKEN: token,
      TASKHAND_FIXTURE_RECORD: recordPath,
      TASKHAND_FIXTURE_ORIGINS: pageOrigin,
      ...env,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise((done, fail) => {
    child.stdout.once("data", done);
    child.once("exit", (code) => fail(new Error(`agent server exited with ${code}`)));
  });
  const records = () =>
    existsSync(recordPath)
      ? readFileSync(recordPath, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l))
      : [];
  const stop = () =>
    new Promise((done) => {
      if (child.exitCode !== null) {
        rmSync(dir, { recursive: true, force: true });
        return done();
      }
      child.once("exit", () => {
        rmSync(dir, { recursive: true, force: true });
        done();
      });
      child.kill("SIGKILL");
    });
  return { http: `http://127.0.0.1:${port}`, ws: `ws://127.0.0.1:${port}`, records, stop };
}
