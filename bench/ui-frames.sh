#!/usr/bin/env bash
# Frame-time benchmark of the monitor tab: 20 key presses per second for 10 s.
# Uses the page build in out/ (built first when missing). Not part of `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f out/index.html ]]; then
  (cd ui && npx vite build)
fi
exec node bench/ui/frames.mjs "${@:2}"
