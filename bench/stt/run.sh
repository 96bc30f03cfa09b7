#!/usr/bin/env bash
# Side-by-side timings of the speech library against the system's own tools.
# Usage: bench/stt/run.sh [real ggml-base.en.bin]   (BUILD_DIR defaults to ./build;
# BLAS_BUILD_DIR, when set, is a build with -DBRIMLY_WHISPER_OPENBLAS=ON to compare)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake --build "$build" --target bench_stt_samples bench_stt_tool whisper-cli >/dev/null
tool=$build/bench/stt/bench_stt_tool
scratch=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT
now() { date +%s.%N; }
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1])/float(sys.argv[2]):.2f}')" "$1" "$2"; }

echo "== verify_model_file vs sha256sum (147,964,211 bytes)"
head -c 147964211 /dev/urandom > "$scratch/model.bin"
cat "$scratch/model.bin" > /dev/null
start=$(now); sum=$(sha256sum "$scratch/model.bin" | cut -d' ' -f1); end=$(now)
sha_time=$(python3 -c "print(f'{$end-$start:.3f}')")
ours=$("$tool" verify "$scratch/model.bin" "$sum")
echo "ours ${ours}s  sha256sum ${sha_time}s  ratio $(ratio "$ours" "$sha_time")"

echo "== download from loopback vs curl -o"
python3 "$top/tests/fixtures/stt/model_server.py" "$scratch/model.bin" > "$scratch/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(head -1 "$scratch/port")/model"
start=$(now); curl -s -o "$scratch/curl.bin" "$url"; end=$(now)
curl_time=$(python3 -c "print(f'{$end-$start:.3f}')")
ours=$("$tool" download "$url" "$scratch/models" 147964211 "$sum")
rm -f "$scratch/curl.bin"
echo "ours ${ours}s (transfer, then its own verification)  curl -o ${curl_time}s  ratio $(ratio "$ours" "$curl_time")"
both=$(python3 -c "print(f'{$curl_time+$sha_time:.3f}')")
echo "against curl -o then sha256sum (${both}s): ratio $(ratio "$ours" "$both")"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
rm -rf "$scratch/models" "$scratch/model.bin"

echo "== mono mixing and resampling"
"$build/bench/stt/bench_stt_samples" --benchmark_min_time=0.2 2>/dev/null | grep -E "^BM_"

echo "== transcription vs whisper-cli (same tree, same model, same audio)"
model=${1:-}
if [ -z "$model" ]; then
  model=$scratch/tiny.bin
  "$tool" tiny-model "$model" >/dev/null
fi
espeak-ng -w "$scratch/speech22k.wav" "What is the weather like today in the mountains" 2>/dev/null
sox "$scratch/speech22k.wav" -r 16000 -c 1 -b 16 "$scratch/speech.wav"
echo "(model: $model)"
ours=$("$tool" transcribe "$model" "$scratch/speech.wav" 2>"$scratch/ours.txt")
start=$(now)
"$build/bin/whisper-cli" -m "$model" -f "$scratch/speech.wav" -l en -bo 1 -bs 1 -nt -np >"$scratch/cli.txt" 2>/dev/null
end=$(now)
cli_time=$(python3 -c "print(f'{$end-$start:.3f}')")
echo "ours ${ours}s  whisper-cli (greedy, best_of 1) ${cli_time}s  ratio $(ratio "$ours" "$cli_time")"
echo "ours: $(cat "$scratch/ours.txt")"
echo "cli:  $(tr -d '\n' < "$scratch/cli.txt")"

echo "== encoder, plain ggml CPU backend vs OpenBLAS (base-sized random model)"
if [ -n "${BLAS_BUILD_DIR:-}" ]; then
  "$tool" base-sized-model "$scratch/base.bin" >/dev/null
  plain=$("$tool" encode "$scratch/base.bin")
  blas=$("$BLAS_BUILD_DIR/bench/stt/bench_stt_tool" encode "$scratch/base.bin")
  echo "plain ${plain}s  OpenBLAS ${blas}s  ratio $(ratio "$blas" "$plain")"
else
  echo "(set BLAS_BUILD_DIR to a build configured with -DBRIMLY_WHISPER_OPENBLAS=ON)"
fi
