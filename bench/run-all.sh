#!/usr/bin/env bash
# Runs every benchmark; none of them is part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="$(realpath "${1:-build}")"
for b in bench/*.sh; do
  [[ $b == bench/run-all.sh ]] && continue
  echo "== $b"; "$b" "$BUILD_DIR"
done
