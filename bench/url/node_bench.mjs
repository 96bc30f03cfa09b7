// Node's URL over the same corpus as bench_url: URLs parsed per second, mixed and valid-only.
import { readFileSync } from "node:fs";

const corpus = readFileSync(process.argv[2], "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l));
// URL.canParse first, as bench_url checks for failure: neither side pays for exceptions.
const parse = (r) => (URL.canParse(r.input, r.base) ? new URL(r.input, r.base).href : null);
const valid = corpus.filter((r) => parse(r) !== null);

function rate(requests) {
  let sink = 0;
  for (let i = 0; i < 5; i++) for (const r of requests) sink += parse(r)?.length ?? 0;  // warm up
  let count = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < 1e9) {
    for (const r of requests) sink += parse(r)?.length ?? 0;
    count += requests.length;
    elapsed = Number(process.hrtime.bigint() - start);
  }
  if (sink < 0) console.log(sink);
  return count / (elapsed / 1e9);
}

console.log(JSON.stringify({ mixed: rate(corpus), valid: rate(valid) }));
