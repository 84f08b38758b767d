#!/usr/bin/env bash
# Key-to-sound latency of the whole program (XTEST key press -> sound at a null sink),
# with the time broken down by stage; through the active audio facility and, when that is
# the host's native output, through WebKit's Web Audio for comparison.
# Usage: bench/latency.sh <build dir> [--presses 60] [--facility active|webaudio|both]
#          [--window background|focused|minimised|hidden]  (the main window's state)
#          [--server pulseaudio|pipewire] [--gap-ms 400]  (the sound server; time between presses)
#          [--pack]  (a sound pack chosen instead of the default profile)
#        bench/latency.sh --wine [<windows build dir>] [--presses 40] [--gap-ms 400]
#          (sonitap-core.exe under Wine: SendInput -> hook -> WASAPI -> the sink)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --wine ]]; then
  build=build-windows
  if [[ -n ${2:-} && ${2:-} != --* ]]; then build=$2; shift; fi
  exec node bench/program/wine-latency.mjs --windows-build "$build" "${@:2}"
fi
source bench/build-dir.sh
use_build_dir "${1:-}"
cmake --build "$BUILD_DIR" --target keylatency keytyper -j2 >/dev/null
exec node bench/program/latency.mjs --build "$BUILD_DIR" "${@:2}"
