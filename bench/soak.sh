#!/usr/bin/env bash
# Soak: the whole program typed at 20 keys/s with the pointer moving for a long time (10
# minutes by default), a sound pack chosen every other minute; memory, CPU, underruns,
# unheard presses and probe latencies per minute.
# Usage: bench/soak.sh <build dir> [--minutes 10] [--rate 20] [--server pulseaudio|pipewire] [--probes 8]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/soak.mjs --build "$BUILD_DIR" "${@:2}"
