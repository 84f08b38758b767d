#!/usr/bin/env bash
# Runs every desktop end-to-end test (e2e/*.test.mjs) against the built binary.
set -euo pipefail
cd "$(dirname "$0")/.."
export SONITAP_BINARY="$(realpath "${1:-build}")/src/sonitap"
shopt -s nullglob
tests=(e2e/*.test.mjs)
if ((${#tests[@]} == 0)); then echo "no desktop tests yet"; exit 0; fi
# One at a time: each test owns a private X server, window manager and sound server.
exec node --test --test-concurrency=1 "${tests[@]}"
