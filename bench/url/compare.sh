#!/usr/bin/env bash
# Our parse rate next to Node's URL on the same corpus, in one run. Usage:
#   bench/url/compare.sh [build dir]   (needs bench_url built and node on PATH)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
corpus=$top/tests/unit/url/corpus.jsonl
ours=$("$build/bench/url/bench_url" --benchmark_format=json --benchmark_min_time=2 2>/dev/null)
node_rates=$(node "$top/bench/url/node_bench.mjs" "$corpus")
OURS="$ours" NODE_RATES="$node_rates" node -e '
  const ours = JSON.parse(process.env.OURS).benchmarks;
  const theirs = JSON.parse(process.env.NODE_RATES);
  const rate = (name) => ours.find((b) => b.name === name).items_per_second;
  for (const [label, name, key] of [["mixed corpus", "BM_ParseMixedCorpus", "mixed"],
                                    ["valid URLs only", "BM_ParseValidCorpus", "valid"]]) {
    const mine = rate(name);
    console.log(`${label}: ours ${(mine / 1e6).toFixed(2)} M/s, Node ${(theirs[key] / 1e6).toFixed(2)} M/s, ` +
      `ours/Node ${(mine / theirs[key]).toFixed(2)}`);
  }'
