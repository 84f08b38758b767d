#!/usr/bin/env bash
# CPU of the program's whole process tree (host and web processes) in each window state
# (background, focused, minimised, "Reduce Motion" on, the page hidden (the floor), hidden with the
# floating keyboard), idle and typing 10 and 20 keys/s
# (median and p90 of --runs runs),
# as a table; RSS and PSS after start and after 10 000 key presses (--pss-minutes 10: and after
# each minute of 10 minutes of typing).
# Usage: bench/cpu-memory.sh <build dir> [--states background,focused,minimised,reduced,page-hidden,hidden] [--idle-s 30] ...
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/cpu-memory.mjs --build "$BUILD_DIR" "${@:2}"
