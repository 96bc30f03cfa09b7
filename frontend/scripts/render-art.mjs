// Renders our own artwork (the application icon) to PNG with the system's Chromium.
// Run by hand after changing art/: node scripts/render-art.mjs
import { readFile, writeFile, mkdir } from "node:fs/promises";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumPath } from "../e2e/browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, "..");

async function renderSvg(page, svg, size, out) {
  await page.setViewportSize({ width: size, height: size });
  const data = Buffer.from(svg).toString("base64");
  await page.setContent(
    `<html><body style="margin:0;background:transparent"><img src="data:image/svg+xml;base64,${data}" width="${size}" height="${size}" style="display:block"></body></html>`,
  );
  await page.waitForFunction(() => document.images[0]?.complete);
  await mkdir(dirname(out), { recursive: true });
  await writeFile(out, await page.screenshot({ omitBackground: true }));
}

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true });
try {
  const page = await browser.newPage();
  const icon = await readFile(resolve(top, "art/icon.svg"), "utf8");
  await renderSvg(page, icon, 1024, resolve(top, "public/brimly/icon.png"));
  await renderSvg(page, icon, 32, resolve(top, "../icons/32x32.png"));
} finally {
  await browser.close();
}
