#!/usr/bin/env bash
# Soak: the whole program for a long time (10 minutes by default; `--minutes 60` for the full
# run): main window and floating keyboard shown, typing at 10 keys/s with the pointer moving,
# a sound pack chosen every other minute, the output switched between two sinks every minute.
# Per minute: memory (PSS), CPU, underruns, unheard presses, GLib warnings and probe
# latencies; at the end whether PSS stayed within 5 % from minute 5 on, with no press unheard
# and no warning (the script fails otherwise).
# Usage: bench/soak.sh [build dir] [--minutes 10] [--rate 10] [--server pulseaudio|pipewire] [--probes 8]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
# The build folder may be left out: the options then start at once.
if [[ ${1:-} == --* && ${1:-} != --help ]]; then set -- build "$@"; fi
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/soak.mjs --build "$BUILD_DIR" "${@:2}"
