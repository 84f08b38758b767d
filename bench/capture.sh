#!/usr/bin/env bash
# The capture path per input event: time and heap allocations (target: under 2 µs and at
# most 2 allocations per event). Usage: bench/capture.sh <build dir>
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
exec "$BUILD_DIR/bench/capture/capture_bench" --benchmark_min_time=0.5 --benchmark_counters_tabular=true
