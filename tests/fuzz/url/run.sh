#!/usr/bin/env bash
# Builds the URL fuzz target with clang (libFuzzer + ASan + UBSan) outside the main build and
# runs it. Usage: tests/fuzz/url/run.sh [seconds] (default 180). Work files go to $FUZZ_DIR
# (default build/fuzz-url); the seed corpus comes from the differential corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-180}
work=${FUZZ_DIR:-$top/build/fuzz-url}
mkdir -p "$work/corpus"
CXX=${CXX_FUZZ:-clang++-14}
command -v "$CXX" >/dev/null || CXX=clang++

"$CXX" -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$top" "$top"/url/url*.cpp "$top/tests/fuzz/url/url_fuzz.cpp" \
  $(pkg-config --cflags --libs icu-uc) -o "$work/url_fuzz"

if [ -z "$(ls -A "$work/corpus")" ]; then
  node -e '
    const fs = require("fs");
    const lines = fs.readFileSync(process.argv[1], "utf8").split("\n").filter(Boolean);
    lines.forEach((line, i) => {
      const r = JSON.parse(line);
      const data = r.base === undefined ? r.input : r.base + "\x01" + r.input;
      fs.writeFileSync(`${process.argv[2]}/seed-${i}`, data);
    });' "$top/tests/unit/url/corpus.jsonl" "$work/corpus"
fi

"$work/url_fuzz" -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus"
