#!/usr/bin/env bash
# What the main window's web view charges for drawing (the fixed CPU cost of one update and
# the cost of each repainted pixel, from a box changing colour at known rates) and what typing
# makes it draw (updates and area a second, read from the X server's DAMAGE extension), with
# the window in the background.
# Usage: bench/repaint-cost.sh <build dir> [--runs 3] [--seconds 6] [--rate 10] [--hold-ms 30] [--page-css TEXT]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper damage-watch -j2 >/dev/null
exec node bench/program/repaint-cost.mjs --build "$BUILD_DIR" "${@:2}"
