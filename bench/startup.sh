#!/usr/bin/env bash
# Start-up of the program: process start to "renderer-ready", to the profile's samples
# decoded and to the first key press heard. Usage: bench/startup.sh <build dir> [--runs 3]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/startup.mjs --build "$BUILD_DIR" "${@:2}"
