#!/usr/bin/env bash
# Runs every benchmark; none of them is part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/build-dir.sh
use_build_dir "${1:-}"
for b in bench/*.sh; do
  # Itself, the sourced helper (not executable), and the fuzzers (hours: run on their own).
  [[ $b == bench/run-all.sh || $b == bench/fuzz.sh || ! -x $b ]] && continue
  echo "== $b"; "$b" "$BUILD_DIR"
done
