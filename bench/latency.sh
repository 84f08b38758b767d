#!/usr/bin/env bash
# Key-to-sound latency of the whole program (XTEST key press -> sound at a null sink),
# with the time broken down by stage; through the active audio facility and, when that is
# the host's native output, through WebKit's Web Audio for comparison.
# Usage: bench/latency.sh <build dir> [--presses 60] [--facility active|webaudio|both]
#          [--window background|focused|minimised|hidden]  (the main window's state)
#          [--server pulseaudio|pipewire] [--gap-ms 400]  (the sound server; time between presses)
#          [--pack]  (a sound pack chosen instead of the default profile)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/latency.mjs --build "$BUILD_DIR" "${@:2}"
