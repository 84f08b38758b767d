#!/usr/bin/env bash
# CPU of the program's whole process tree (host and web processes) idle for 60 s and while
# typing 10 keys/s for 30 s; RSS and PSS after start and after 10 000 key presses.
# Usage: bench/cpu-memory.sh <build dir> [--facility active|webaudio] [--idle-s 60] ...
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$(realpath "${1:-build}")"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/cpu-memory.mjs --build "$BUILD_DIR" "${@:2}"
