// Writes the welcome view's sample results (PDFs, page previews and sales.csv) with the
// system's Chromium. Run by hand after changing scripts/examples.mjs.
import { mkdir, writeFile } from "node:fs/promises";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { CHROMIUM_ARGS, chromiumPath } from "../e2e/browser.mjs";
import { DOCUMENTS, SALES_CSV, documentHtml } from "./examples.mjs";

const out = resolve(dirname(fileURLToPath(import.meta.url)), "..", "public", "brimly", "examples");
await mkdir(out, { recursive: true });
await writeFile(resolve(out, "sales.csv"), SALES_CSV);

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
try {
  const page = await browser.newPage({ viewport: { width: 794, height: 1123 } });
  for (const doc of DOCUMENTS) {
    await page.setContent(documentHtml(doc));
    await writeFile(resolve(out, `${doc.name}.pdf`), await page.pdf({ format: "A4", printBackground: true }));
    if (doc.preview) {
      // 707 x 1000 keeps the A4 proportions.
      await page.setViewportSize({ width: 794, height: 1123 });
      const shot = await page.screenshot({ clip: { x: 0, y: 0, width: 794, height: 1123 }, scale: "css" });
      const small = await browser.newPage({ viewport: { width: 707, height: 1000 } });
      await small.setContent(
        `<body style="margin:0"><img style="width:707px;height:1000px;display:block" src="data:image/png;base64,${shot.toString("base64")}"></body>`,
      );
      await small.waitForFunction(() => document.images[0]?.complete);
      await writeFile(resolve(out, `${doc.name}-1.png`), await small.screenshot());
      await small.close();
    }
  }
} finally {
  await browser.close();
}
