#!/usr/bin/env bash
# Our parse rate next to Node's URL on the same corpus, in one run. The two take turns for three
# rounds; each round's ratio compares neighbours in time, so a busy machine skews it less. Usage:
#   bench/url/compare.sh [build dir]   (needs bench_url built and node on PATH)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${BUILD_DIR:-$top/build}}
corpus=$top/tests/unit/url/corpus.jsonl
ours_runs=()
node_runs=()
for _ in 1 2 3; do
  ours_runs+=("$("$build/bench/url/bench_url" --benchmark_format=json --benchmark_min_time=1 2>/dev/null)")
  node_runs+=("$(node "$top/bench/url/node_bench.mjs" "$corpus")")
done
OURS=$(printf '%s\x1e' "${ours_runs[@]}") NODE_RATES=$(printf '%s\x1e' "${node_runs[@]}") node -e '
  const split = (text) => text.split("\x1e").filter(Boolean).map((run) => JSON.parse(run));
  const ours = split(process.env.OURS);
  const theirs = split(process.env.NODE_RATES);
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  const spread = (values, scale, digits) =>
    [Math.min(...values), median(values), Math.max(...values)].map((v) => (v / scale).toFixed(digits)).join(" / ");
  console.log(`URLs parsed per second over ${ours.length} rounds, min / median / max`);
  for (const [label, name, key] of [["mixed corpus", "BM_ParseMixedCorpus", "mixed"],
                                    ["valid URLs only", "BM_ParseValidCorpus", "valid"]]) {
    const mine = ours.map((run) => run.benchmarks.find((b) => b.name === name).items_per_second);
    const node = theirs.map((run) => run[key]);
    console.log(`${label}: ours ${spread(mine, 1e6, 2)} M/s, Node ${spread(node, 1e6, 2)} M/s, ` +
      `ours/Node per round ${spread(mine.map((m, i) => m / node[i]), 1, 2)}`);
  }'
