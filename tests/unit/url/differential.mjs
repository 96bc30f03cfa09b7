// Runs every request of the corpus through url-inspect and through Node's own URL and
// compares all getters and failures. Usage:
//   node differential.mjs <url-inspect> <url-inspect-no-bidi-for-testing> <corpus.jsonl>
// A difference passes only when it is one of the known ways Node's URL departs from browsers,
// and each of those is checked, not assumed. Where Chromium is installed, it must not side
// with Node on any of them:
//   bidi        Node's URL skips the bidi rule for domain labels ("http://aא/"); the build of
//               our parser without that rule must then give exactly Node's answer.
//   opaque-base Node's URL resolves relative references against a base with an opaque path
//               ("x#y" against "about:blank"); browsers only accept a bare "#fragment" there.
//   dot-dot     Node's URL drops the last "/" when a ".." empties a non-special URL's path
//               ("sc://h/.."); browsers keep "/".
//   caret       Node's URL leaves "^" in a path as it is; browsers write "%5E". Node's answer
//               with that one change is compared as well, so it combines with the others.
//   ascii-ace   Node's URL still runs ToASCII over an ASCII host and refuses "xn--" labels
//               that are not valid Punycode ("http://xn--/", "http://a.xn--pokxncvks/"); the
//               standard and browsers only lower-case such a host. Node's answer for the same
//               URL with those labels renamed must then be ours with the same renaming.
// One difference follows the URL Standard where Node and browsers have not caught up yet, so
// Chromium is not asked about it; it too is checked by its rule:
//   opaque-space an opaque path's last space directly before "?" or "#" is written "%20"
//               ("data:,a ?x" is "data:,a%20?x"), so that the URL reads back the same once its
//               query or fragment is gone.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { GETTERS, inspect } from "./node_inspect.mjs";

const [ours, oursWithoutBidi, corpusPath] = process.argv.slice(2);
const lines = readFileSync(corpusPath, "utf8").split("\n").filter((line) => line.length > 0);
const requests = lines.map((line) => JSON.parse(line));

function run(binary, input) {
  const output = execFileSync(binary, { input, maxBuffer: 1 << 28, encoding: "utf8" });
  return output.split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
}

const SPECIAL = new Set(["http:", "https:", "ws:", "wss:", "ftp:", "file:"]);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// What the parser actually sees: no outer controls or spaces, no tabs or newlines.
const cleaned = (input) => input.replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, "").replace(/[\t\n\r]/g, "");

function hasOpaquePath(href) {
  const url = new URL(href);
  return !SPECIAL.has(url.protocol) && !href.slice(url.protocol.length).startsWith("/");
}

// Node's answer with "^" in a hierarchical path written as browsers write it.
function caretEncoded(node) {
  if (node.failure || !node.pathname.includes("^") || hasOpaquePath(node.href)) return node;
  const pathname = node.pathname.replaceAll("^", "%5E");
  // "^" cannot occur before the path (userinfo encodes it, hosts forbid it).
  return { ...node, pathname, href: node.href.replace(node.pathname, () => pathname) };
}

// Percent-decodes what is ASCII, so "%78n--" reads as the "xn--" the host parser sees.
const asciiDecoded = (input) =>
  input.replace(/%([0-7][0-9a-f])/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

// Our answer when Node refuses only because of an ASCII host's "xn--" labels: Node must agree
// once each of them is renamed to a plain label.
function isAsciiAceHost(request, mine) {
  const labels = mine.hostname.split(".").filter((label) => label.startsWith("xn--"));
  const written = asciiDecoded(cleaned(request.input)).toLowerCase();
  if (labels.length === 0 || !labels.every((label) => written.includes(label))) return false;
  const renamed = (text) => labels.reduce(
    (out, label, i) => out.replaceAll(label, `ace${i}x`), text);
  const hostStart = mine.href.indexOf(mine.hostname, mine.protocol.length);
  const href = mine.href.slice(0, hostStart) + renamed(mine.hostname) +
    mine.href.slice(hostStart + mine.hostname.length);
  const expected = Object.fromEntries(Object.entries(mine).map(([name, value]) =>
    [name, ["href", "origin", "host", "hostname"].includes(name) ? renamed(value) : value]));
  return same(inspect({ input: href }), { ...expected, href });
}

function classify(request, mine, node, mineWithoutBidi) {
  if (mine.failure && !node.failure && same(mineWithoutBidi, node)) return "bidi";
  if (!mine.failure && node.failure && isAsciiAceHost(request, mine)) return "ascii-ace";
  if (mine.failure && !node.failure && request.base !== undefined) {
    const input = cleaned(request.input);
    if (!/^[A-Za-z][A-Za-z0-9+\-.]*:/.test(input) && !input.startsWith("#") && hasOpaquePath(request.base)) {
      return "opaque-base";
    }
  }
  if (!mine.failure && !node.failure && !SPECIAL.has(mine.protocol) && mine.pathname === "/" &&
      node.pathname === "" && /\.\.|%2e/i.test(request.input)) {
    const rest = (url) => ({ ...url, href: undefined, pathname: undefined });
    const authority = mine.href.startsWith(mine.protocol + "//");
    const pathStart = authority ? mine.href.indexOf("/", mine.protocol.length + 2) : mine.protocol.length;
    const nodeHref = mine.href.slice(0, pathStart) + mine.href.slice(pathStart + 1);
    if (same(rest(mine), rest(node)) && nodeHref === node.href) return "dot-dot";
  }
  if (!mine.failure && !node.failure && hasOpaquePath(node.href) && node.pathname.endsWith(" ")) {
    const pathname = node.pathname.slice(0, -1) + "%20";
    const at = node.protocol.length + node.pathname.length;
    const href = node.href.slice(0, at - 1) + "%20" + node.href.slice(at);
    if (/^[?#]/.test(node.href.slice(at)) && same(mine, { ...node, pathname, href })) return "opaque-space";
  }
  return null;
}

const input = lines.join("\n") + "\n";
const mine = run(ours, input);
const mineWithoutBidi = run(oursWithoutBidi, input);
if (mine.length !== requests.length || mineWithoutBidi.length !== requests.length) {
  console.error(`url-inspect answered ${mine.length} of ${requests.length} requests`);
  process.exit(1);
}

// The same getters, computed by Chromium's URL in a headless page; null when it is not installed.
function browserAnswers(batch) {
  const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((path) => existsSync(path));
  if (batch.length === 0) return [];
  if (!chromium) return null;
  const dir = mkdtempSync(join(tmpdir(), "url-differential-"));
  try {
    const requestsJson = JSON.stringify(batch).replace(/</g, "\\u003c");
    const page = `<pre id=out></pre><script>const GETTERS = ${JSON.stringify(GETTERS)};
${inspect.toString()}
document.getElementById("out").textContent =
  encodeURIComponent(JSON.stringify(${requestsJson}.map(inspect)));</script>`;
    writeFileSync(join(dir, "page.html"), page);
    const dom = execFileSync(chromium, ["--headless", "--no-sandbox", "--disable-gpu",
      `--user-data-dir=${join(dir, "profile")}`, "--dump-dom", `file://${join(dir, "page.html")}`],
      { encoding: "utf8", timeout: 120000, stdio: ["ignore", "pipe", "ignore"] });
    const match = dom.match(/<pre id="out">([^<]*)<\/pre>/);
    return match ? JSON.parse(decodeURIComponent(match[1])) : null;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const known = { bidi: 0, "opaque-base": 0, "dot-dot": 0, caret: 0, "ascii-ace": 0, "opaque-space": 0 };
const failures = [];
const departures = [];
let agreed = 0;
requests.forEach((request, i) => {
  const node = inspect(request);
  if (same(mine[i], node)) {
    agreed++;
    return;
  }
  const adjusted = caretEncoded(node);
  const kinds = adjusted === node ? [] : ["caret"];
  if (!same(mine[i], adjusted)) kinds.push(classify(request, mine[i], adjusted, mineWithoutBidi[i]));
  if (kinds.length > 0 && !kinds.includes(null)) {
    for (const kind of kinds) {
      known[kind]++;
      departures.push({ request, ours: mine[i], node, kind });
    }
  } else {
    failures.push({ request, ours: mine[i], node });
  }
});

// Chromium has departures of its own elsewhere, so it is asked only about the point in question:
// it must not do what Node does there.
const browserSidesWithNode = {
  bidi: (browser) => !browser.failure,
  "opaque-base": (browser) => !browser.failure,
  "dot-dot": (browser, node) => !browser.failure && browser.pathname === node.pathname,
  caret: (browser, node) => !browser.failure && browser.pathname === node.pathname,
  "ascii-ace": (browser) => browser.failure,
  "opaque-space": () => false,
};
const browser = browserAnswers(departures.map((departure) => departure.request));
if (browser) {
  departures.forEach((departure, i) => {
    if (browserSidesWithNode[departure.kind](browser[i], departure.node)) {
      failures.push({ ...departure, chromium: browser[i], note: "Chromium sides with Node" });
    }
  });
} else {
  console.log("Chromium not found: Node departures are checked by their rules only");
}

// The bidi rule may only reject a host; it must never change what a parsed URL looks like.
requests.forEach((request, i) => {
  if (!same(mine[i], mineWithoutBidi[i]) && !(mine[i].failure && !mineWithoutBidi[i].failure)) {
    failures.push({ request, ours: mine[i], withoutBidi: mineWithoutBidi[i], note: "bidi build differs" });
  }
});

// What we print must parse back to itself.
const hrefs = mine.filter((answer) => !answer.failure).map((answer) => answer.href);
const reparsed = run(ours, hrefs.map((href) => JSON.stringify({ input: href })).join("\n") + "\n");
hrefs.forEach((href, i) => {
  if (reparsed[i].href !== href) failures.push({ request: { input: href }, ours: reparsed[i], note: "not stable" });
});

for (const failure of failures.slice(0, 40)) console.log(JSON.stringify(failure));
console.log(`${requests.length} inputs: ${agreed} agree with Node, known Node departures: ` +
  Object.entries(known).map(([kind, count]) => `${kind} ${count}`).join(", ") +
  (browser ? " (Chromium sides with Node on none)" : "") +
  `; ${hrefs.length} serialisations re-parsed`);
console.log(`${requests.length - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
