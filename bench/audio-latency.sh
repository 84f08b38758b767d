#!/usr/bin/env bash
# Native audio output: render cost per step, then latency and CPU against a private
# PulseAudio daemon with a null sink (started and stopped here, by PID).
# Usage: bench/audio-latency.sh [build dir] [trials | --cpu-only]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target audio_render_bench audio_latency_bench -j2 >/dev/null

[[ -n ${SONITAP_SKIP_RENDER_BENCH:-} || ${2:-} == --cpu-only ]] || "$BUILD_DIR/bench/audio/audio_render_bench" --benchmark_min_time=0.5

dir="$(mktemp -d)"
pa_pid=""
cleanup() {
  if [[ -n $pa_pid ]]; then kill "$pa_pid" 2>/dev/null || true; wait "$pa_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=bench rate=44100
# As a desktop's default.pa does: a sink with no running stream is suspended after 5 s.
load-module module-suspend-on-idle timeout=5
set-default-sink bench
set-default-source bench.monitor
PA
export PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir" PULSE_SERVER="unix:$dir/native"
pulseaudio -n -F "$dir/default.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no --system=false --log-target=file:"$dir/pa.log" &
pa_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
SONITAP_BENCH_SERVER_PID="$pa_pid" "$BUILD_DIR/bench/audio/audio_latency_bench" "${@:2}"
