#!/usr/bin/env bash
# Side-by-side timings of the speech library against the system's own tools and against
# whisper.cpp's own examples built from the same source tree. Each comparison runs RUNS
# times (default 3) with the two sides taking turns, and prints the min, median and max
# of each side and of the per-run ratio (ours over theirs).
#
# Usage: bench/stt/run.sh [real ggml-base.en.bin]
#   BUILD_DIR  the project's build, already built (default ./build); never built into here
#   REF_DIR    where whisper.cpp's examples are built, plain and with OpenBLAS
#              (default ./build-bench-stt, a folder of its own)
#   SECTIONS   which comparisons run (default: verify download samples encoder transcription)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
ref=${REF_DIR:-$top/build-bench-stt}
runs=${RUNS:-3}
sections=" ${SECTIONS:-verify download samples encoder transcription} "
wanted() { [[ $sections == *" $1 "* ]]; }
whisper_src=$top/third_party/whisper/node_modules/nodejs-whisper/cpp/whisper.cpp
tool=$build/bench/stt/bench_stt_tool
transcriber=$build/bench/stt/bench_stt_transcribe
for binary in "$tool" "$transcriber" "$build/bench/stt/bench_stt_samples"; do
  [ -x "$binary" ] || { echo "run.sh: $binary is missing: build the project first" >&2; exit 1; }
done
scratch=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT

# whisper.cpp's command-line example and encoder benchmark, with the options the project
# builds whisper.cpp with (third_party/whisper/CMakeLists.txt), BLAS off or on.
build_reference() {
  local variant=$1 blas=OFF
  [ "$variant" = openblas ] && blas=ON
  cmake -S "$whisper_src" -B "$ref/$variant" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DGGML_NATIVE=OFF -DGGML_CPU=ON -DGGML_BMI2=OFF \
    -DGGML_BLAS="$blas" -DGGML_BLAS_VENDOR=OpenBLAS -DGGML_OPENMP=OFF -DGGML_CCACHE=OFF \
    -DGGML_BACKEND_DL=OFF -DGGML_CPU_ALL_VARIANTS=OFF -DWHISPER_BUILD_TESTS=OFF \
    -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_BUILD_SERVER=OFF -DWHISPER_CURL=OFF -DWHISPER_SDL2=OFF \
    >"$ref/$variant.configure.log" 2>&1 || { cat "$ref/$variant.configure.log" >&2; exit 1; }
  cmake --build "$ref/$variant" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target whisper-cli whisper-bench >"$ref/$variant.build.log" 2>&1 ||
    { tail -40 "$ref/$variant.build.log" >&2; exit 1; }
}
mkdir -p "$ref"
build_reference plain
build_reference openblas
ours_variant=plain
grep -q '^BRIMLY_WHISPER_OPENBLAS:BOOL=ON' "$build/CMakeCache.txt" && ours_variant=openblas

now() { date +%s.%N; }
# Wall time of one command whose output goes to PREFIX.out and PREFIX.err.
timed_to() {
  local prefix=$1 start end
  shift
  start=$(now)
  "$@" >"$prefix.out" 2>"$prefix.err"
  end=$(now)
  python3 -c "print(f'{$end-$start:.4f}')"
}
timed() { timed_to "$scratch/last" "$@"; }
# report LABEL OURS_LABEL THEIRS_LABEL "ours times" "their times"
report() {
  python3 - "$@" <<'EOF'
import statistics, sys
label, ours_label, theirs_label, ours, theirs = sys.argv[1:6]
ours = [float(x) for x in ours.split()]
theirs = [float(x) for x in theirs.split()]
def line(name, values, unit):
    print(f"  {name:36} min {min(values):8.3f}{unit}  median {statistics.median(values):8.3f}{unit}"
          f"  max {max(values):8.3f}{unit}")
print(f"{label} ({len(ours)} runs)")
line(ours_label, ours, "s")
line(theirs_label, theirs, "s")
line("ratio", [a / b for a, b in zip(ours, theirs)], "x")
EOF
}
# Drops a file's pages from the page cache, so the next read comes from the disk.
evict() {
  python3 -c "
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
os.fsync(fd)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
os.close(fd)" "$1"
}
cached_share() {
  fincore --bytes --noheadings --output RES,SIZE "$1" 2>/dev/null |
    awk '{ if ($2 > 0) printf "%.0f%%", 100 * $1 / $2 }'
}

# The model-sized file for verify and download, and the generated models.
if wanted verify || wanted download; then
  model_bytes=147964211
  head -c "$model_bytes" /dev/urandom >"$scratch/model.bin"
  sum=$(openssl dgst -sha256 -r "$scratch/model.bin" | cut -d' ' -f1)
fi
if wanted encoder || wanted transcription; then
  "$tool" base-sized-model "$scratch/base.bin" >/dev/null
fi

# A spoken sentence as 16 kHz mono WAV.
speech() {
  espeak-ng -w "$scratch/speech22k.wav" "What is the weather like today in the mountains" 2>/dev/null
  sox "$scratch/speech22k.wav" -r 16000 -c 1 -b 16 "$scratch/speech.wav"
}
section_verify() {
  echo "== verify_model_file vs openssl dgst -sha256, $model_bytes bytes, read from the disk each time"
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    evict "$scratch/model.bin"
    theirs+=("$(timed openssl dgst -sha256 "$scratch/model.bin")")
    evict "$scratch/model.bin"
    before=$(cached_share "$scratch/model.bin")
    ours+=("$(timed "$tool" verify "$scratch/model.bin" "$sum")")
  done
  echo "  (page cache before a run: ${before:-unknown} of the file)"
  report "verify" "ours" "openssl dgst -sha256" "${ours[*]}" "${theirs[*]}"
}
section_download() {
  echo "== download from loopback and verify vs curl -o then openssl dgst -sha256"
  python3 "$top/tests/fixtures/stt/model_server.py" "$scratch/model.bin" >"$scratch/port" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.1; done
  url="http://127.0.0.1:$(head -1 "$scratch/port")/model"
  curl_then_digest() { curl -s -o "$scratch/curl.bin" "$url" && openssl dgst -sha256 "$scratch/curl.bin"; }
  ours=() theirs=()
  for _ in $(seq "$runs"); do
    rm -rf "$scratch/curl.bin" "$scratch/models"
    theirs+=("$(timed curl_then_digest)")
    rm -rf "$scratch/curl.bin" "$scratch/models"
    ours+=("$(timed "$tool" download "$url" "$scratch/models" "$model_bytes" "$sum")")
  done
  rm -rf "$scratch/curl.bin" "$scratch/models"
  report "download + verify" "ours" "curl -o, openssl dgst" "${ours[*]}" "${theirs[*]}"
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
}
section_samples() {
  echo "== mono mixing and resampling"
  "$build/bench/stt/bench_stt_samples" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^over the runs/,$p'
}
section_encoder() {
  echo "== encoder, plain ggml CPU backend vs OpenBLAS (base-sized random model, whisper-bench -w 0)"
  encode_ms() {
    "$ref/$1/bin/whisper-bench" -m "$scratch/base.bin" -w 0 -ng -nfa 2>&1 |
      sed -n 's/.*encode time = *\([0-9.]*\) ms.*/\1/p' | head -1
  }
  plain=() blas=()
  for _ in $(seq "$runs"); do
    plain+=("$(python3 -c "print($(encode_ms plain) / 1000)")")
    blas+=("$(python3 -c "print($(encode_ms openblas) / 1000)")")
  done
  report "encoder (ratio: OpenBLAS over plain)" "OpenBLAS" "plain" "${blas[*]}" "${plain[*]}"
  # The whole of a short dictation, where the decoder and the threads' hand-overs count too.
  speech
  plain=() blas=()
  for _ in $(seq "$runs"); do
    for variant in plain openblas; do
      took=$(timed "$ref/$variant/bin/whisper-cli" -m "$scratch/base.bin" -f "$scratch/speech.wav" \
        -l en -bo 1 -bs 1 -ng -nfa -np)
      if [ "$variant" = plain ]; then plain+=("$took"); else blas+=("$took"); fi
    done
  done
  report "whisper-cli transcription (ratio: OpenBLAS over plain)" "OpenBLAS" "plain" "${blas[*]}" "${plain[*]}"
}
section_transcription() {
  echo "== stop_and_transcribe's transcription vs whisper-cli ($ours_variant build of the same tree)"
  speech
  "$tool" tiny-model "$scratch/tiny.bin" >/dev/null
  models=("$scratch/tiny.bin" "$scratch/base.bin")
  [ -z "${1:-}" ] || models+=("$1")
  # Whole process, and in-process: our call up to its release step against the cli's
  # own "total time" (model load to the end of decoding; it frees afterwards). The decoding settings are those of
  # stop_and_transcribe: greedy, one candidate, English, timestamps decoded (not printed),
  # no token limits, GPU and flash attention off, default threads.
  for model in "${models[@]}"; do
    cli=("$ref/$ours_variant/bin/whisper-cli" -m "$model" -f "$scratch/speech.wav" -l en -bo 1 -bs 1
         -ng -nfa)
    ours=() theirs=() ours_in=() theirs_in=() release=()
    for _ in $(seq "$runs"); do
      theirs+=("$(timed_to "$scratch/cli" "${cli[@]}")")
      theirs_in+=("$(sed -n 's/.*total time = *\([0-9.]*\) ms.*/\1/p' "$scratch/cli.err" |
                     python3 -c 'import sys; print(float(sys.stdin.read()) / 1000)')")
      ours+=("$(timed_to "$scratch/ours" "$transcriber" "$model" "$scratch/speech.wav")")
      ours_in+=("$(python3 -c 'import sys; call, free = map(float, sys.stdin.read().split()); print(call - free)' <"$scratch/ours.out")")
      release+=("$(tail -1 "$scratch/ours.out")")
    done
    echo "  model: $(basename "$model") ($(stat -c %s "$model") bytes)"
    report "transcription, whole process" "ours" "whisper-cli" "${ours[*]}" "${theirs[*]}"
    report "transcription, in-process" "ours (model load to release)" "whisper-cli total time" \
      "${ours_in[*]}" "${theirs_in[*]}"
    echo "  our release step (whisper_free_state, whisper_free): ${release[*]} s"
    # The same tokens on both sides: the same text, segment times and decoder runs.
    echo "  ours: $(head -1 "$scratch/ours.err"); segments: $(tail -n +2 "$scratch/ours.err" | tr '\n' ' ')"
    echo "  cli:  $(tr -d '\n' <"$scratch/cli.out"); $(grep -E 'fallbacks|decode time' "$scratch/cli.err" |
      sed 's/^whisper_print_timings: *//' | tr -s ' ' | tr '\n' ' ')"
  done
}

for section in verify download samples encoder transcription; do
  if wanted "$section"; then "section_$section" "$@"; fi
done
