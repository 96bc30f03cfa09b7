// Writes the differential corpus (corpus.jsonl): hand-picked hard cases, then URLs put
// together from pools of awkward parts, then mutations of both. Seeded, so the file only
// changes when this script does. Run: node gen_corpus.mjs > corpus.jsonl
import { HAND_PICKED } from "./corpus_cases.mjs";

function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(Number(process.env.URL_CORPUS_SEED ?? 20261219));
const scale = Number(process.env.URL_CORPUS_SCALE ?? 1);
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (p) => random() < p;

const SCHEMES = ["http", "https", "HTTPS", "hTtP", "ws", "wss", "ftp", "file", "FILE", "foo",
  "com.lumora.brimly.tessaro", "data", "about", "blob", "javascript", "mailto", "a+b-c.d", "x",
  "git+ssh", "urn", "1http", "ht tp", "h\ttp", ""];
const SEPARATORS = ["://", ":", ":/", ":\\\\", ":///", ":\\/", ":/\\", "://///", ":////", ":\t//",
  ": //", "//", ":\\"];
const USERINFO = ["", "", "", "user@", "user:pass@", ":@", "@", "u:@", ":p@", "a@b@", "us er:p@ss@",
  "%41:%zz@", "ü:ö@", "a:b:c@", "user%40x@", "\\@", "[::1]@", "a#b@"];
const HOSTS = ["example.com", "EXAMPLE.COM", "ex-ample.com", "a.b.c.d.e", "localhost", "LocalHost",
  "brimly.example", "münchen.de", "MÜNCHEN.DE", "xn--mnchen-3ya.de", "XN--MNCHEN-3YA.DE",
  "xn--a.com", "xn--.com", "xn--ls8h.la", "xn--zz", "faß.de", "ςα.gr", "日本.jp", "例え.テスト",
  "a\u3002b", "a\uff0eb", "ａｂｃ.com", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629.com",
  "\u05e9\u05dc\u05d5\u05dd.il", "a\u200db.com", "a\u200cb.com", "\u0915\u094d\u200d.in",
  "a\u00adb.com", "\u0301a.com", "-a-.com", "a--b.com", "ab--c.com", "_under_.com", "*.example",
  "a..b", ".", "..", "a.", ".a", "127.0.0.1", "127.1", "0x7f.0.0.1", "0x7F.1", "0177.0.0.1",
  "2130706433", "4294967295", "4294967296", "0xffffffff", "0x100000000", "1.2.3.4.5", "1.2.3.4.",
  "1.2.3.256", "1.2.65536", "1.16777216", "256.0.0.1", "09.1.1.1", "0x", "0x.0x.0", "1.2.3.0x",
  "1.2.3.09", "0..0", "1.2.3.4..", "foo.1", "foo.0x1", "foo.09", "1.foo", "[::1]", "[::]",
  "[0:0:0:0:0:0:0:1]", "[1:2:3:4:5:6:7:8]", "[1::]", "[::1:2]", "[1:0:0:2:0:0:0:3]",
  "[1:0:0:0:2:0:0:3]", "[::ffff:1.2.3.4]", "[::1.2.3.4]", "[::1.2.3]", "[::1.2.3.4.5]",
  "[1:2:3:4:5:6:7:8:9]", "[1::2::3]", "[:1]", "[1:]", "[::1", "::1]", "[g::1]", "[0000:00:0::]",
  "[FFFF::ABCD]", "[::01.2.3.4]", "[::1.2.3.256]", "[v1.x]", "[::1%25eth0]", "a%2Eb", "%41%42",
  "a%20b", "a%00b", "a%25b", "%zz", "%c3%bc.de", "%ff.com", "ex%2fample", "a<b", "a>b", "a^b",
  "a|b", "a b", "a\u0000b", "a#b", "a?b", "a\\b", "a%b", "a\u007fb", "a\u0080b", "\u2665.com",
  "😀.com", "xn--ls8h", "1.2.3.4\u3002", "ＸＮ--mnchen-3ya.de", "a\u0009b", "", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com"];
const PORTS = ["", "", "", ":", ":0", ":80", ":443", ":21", ":8080", ":8443", ":65535", ":65536",
  ":99999999999999", ":0080", ":00000000000443", ":8x", ":-1", ": 80", ":\t8\n0", ":+80"];
const SEGMENTS = ["a", "b", "", ".", "..", "%2e", "%2E", ".%2e", "%2e%2E", "...", "a b", "ä",
  "%", "%zz", "%41", "a?b", "a#b", "C:", "c|", "C%3A", "a\\b", "{x}", "`", "^", "'", "\"", "<>",
  "日本", "\u0000", "\u001f", "\u007f", "~", "!$&'()*+,;=:@", "a%2fb", "//", "\\\\", "x\ny"];
const QUERIES = ["", "", "?", "?a=b", "?a=b&", "?q=a b", "?'\"<>`", "?%41=%zz", "?ü=ö", "?#",
  "??", "?a=1&b=2&a=3", "?x\t=y", "?{}|^"];
const FRAGMENTS = ["", "", "#", "#a", "#a b", "#<>`\"", "#%41", "#ü", "##", "#?x", "#{}"];
const BASES = ["http://example.com/a/b/c?q#f", "https://user:pw@h.example:8443/p/q/", "file:///C:/dir/x",
  "file:///tmp/a/b", "file://host/share/x", "foo://auth/p/q", "foo:/p/q", "foo:opaque", "about:blank",
  "data:text/plain,x", "com.lumora.brimly.tessaro://callback/x?y", "ws://h/", "http://[::1]:81/",
  "mailto:a@b", "http://h", "not a url", "sc://ñ/"];
const RELATIVES = ["", ".", "..", "/", "//", "///", "\\", "\\\\x", "?", "#", "?q", "#f", "x", "./x",
  "../x", "../../../../x", "/x/../y", "//h2", "//h2:81/p", "\\\\h2\\p", "C:", "C|/x", "/C:/x",
  "//C:/x", "file:x", "file:/x", "file:C:/x", "http:x", "http:/x", "https:x", "foo:x", "a:b",
  "%2e%2e/x", ";x", "x:", "\t/\nx", " ./a ", "?a#b", "#\u0000", "//[::1]", "//@h", "//u@h",
  "/..//x", "..\\x", "//user:pass@h2/p"];
const NOISE = ["\t", "\n", "\r", " ", "\u0000", "\u001f", "\u007f", "%", "%2", "%G1", "\\", "/",
  "?", "#", "@", ":", "[", "]", ".", "ü", "\u200d", "\ufeff", "\uffff", "😀", "\u00a0", "\u3002"];

function generated() {
  const scheme = pick(SCHEMES);
  let url = scheme + pick(SEPARATORS) + pick(USERINFO) + pick(HOSTS) + pick(PORTS);
  const segments = Math.floor(random() * 4);
  for (let i = 0; i < segments; i++) url += (chance(0.1) ? "\\" : "/") + pick(SEGMENTS);
  url += pick(QUERIES) + pick(FRAGMENTS);
  if (chance(0.1)) url = pick([" ", "\t", "\u0000", "\n"]) + url + pick([" ", "\r\n", "\u001f"]);
  return url;
}

function mutate(input) {
  const chars = Array.from(input);
  const edits = 1 + Math.floor(random() * 3);
  for (let i = 0; i < edits; i++) {
    const at = Math.floor(random() * (chars.length + 1));
    const action = random();
    if (action < 0.5) chars.splice(at, 0, pick(NOISE));
    else if (action < 0.75) chars.splice(at, 1);
    else chars.splice(at, 0, chars[at] ?? "");
  }
  return chars.join("");
}

const seen = new Set();
const out = [];
function add(input, base) {
  const request = base === undefined ? { input } : { input, base };
  const key = JSON.stringify(request);
  if (seen.has(key)) return;
  seen.add(key);
  out.push(key);
}

for (const entry of HAND_PICKED) add(entry.input, entry.base);
for (let i = 0; i < 2500 * scale; i++) add(generated());
for (let i = 0; i < 1200 * scale; i++) add(pick(RELATIVES) + (chance(0.3) ? pick(QUERIES) : ""), pick(BASES));
for (let i = 0; i < 400 * scale; i++) add(generated(), pick(BASES));
for (let i = 0; i < 1200 * scale; i++) {
  const source = chance(0.5) ? pick(HAND_PICKED) : { input: generated() };
  add(mutate(source.input), source.base);
}
process.stdout.write(out.join("\n") + "\n");
