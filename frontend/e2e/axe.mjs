// Accessibility audit of the view a browser test has open: axe-core runs inside the page and
// any serious or critical violation fails the test.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const BLOCKING = new Set(["serious", "critical"]);

/** Audits `page` as it stands; `what` names the view in the failure message. */
export async function auditView(page, what) {
  // Evaluated through the driver rather than as a script tag, which the page's policy refuses.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async () => {
    const result = await axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.slice(0, 3).map((n) => n.target.join(" ")),
    }));
  });
  const blocking = violations.filter((v) => BLOCKING.has(v.impact));
  if (blocking.length > 0) {
    const lines = blocking.map((v) => `${v.impact} ${v.id}: ${v.help} (${v.targets.join(", ")})`);
    throw new Error(`accessibility audit of ${what}:\n${lines.join("\n")}`);
  }
}
