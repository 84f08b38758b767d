#!/usr/bin/env bash
# Runs every desktop end-to-end test (e2e/*.test.mjs) against the built binary.
set -euo pipefail
cd "$(dirname "$0")/.."
export SONITAP_BINARY="$(realpath "${1:-build}")/src/sonitap"
shopt -s nullglob
tests=(e2e/*.test.mjs)
# No tests found means a broken tree, not a pass.
if ((${#tests[@]} == 0)); then echo "no desktop tests found in e2e/" >&2; exit 1; fi
# One file at a time (each owns a private X server, window manager and sound server); every
# file runs even when an earlier one fails.
failed=()
for t in "${tests[@]}"; do
  node --test "$t" || failed+=("$t")
done
if ((${#failed[@]})); then echo "failed: ${failed[*]}" >&2; exit 1; fi
