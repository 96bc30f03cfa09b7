#!/usr/bin/env bash
# The real audio path: a private PulseAudio with a null sink, espeak-ng
# speaking into it, PortAudio recording its monitor through the ALSA pulse
# plugin. Skipped (exit 0) where PulseAudio cannot start here.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build}
binary=$build/tests/e2e/stt_audio/stt_audio_e2e
if [ ! -x "$binary" ]; then
  echo "stt_audio: $binary not built; skipped"
  exit 0
fi
for tool in pulseaudio pactl espeak-ng; do
  command -v "$tool" >/dev/null || { echo "stt_audio: $tool missing; skipped"; exit 0; }
done

scratch=$(mktemp -d)
pulse_pid=
cleanup() {
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
unset PULSE_SERVER DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=brimly_null" \
  >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pulse_pid" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "stt_audio: PulseAudio could not start here; skipped"
  exit 0
fi
pactl set-default-sink brimly_null
pactl set-default-source brimly_null.monitor

export BRIMLY_AUDIO_E2E_SPEAK="sleep 1; espeak-ng 'What is the weather like today'"
"$binary"
