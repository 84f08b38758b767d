#!/usr/bin/env bash
# Fuzzing: runs each fuzz harness (tests/fuzz/, one per parser of outside input) for MINUTES
# minutes (10 by default), one after another, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (make build-fuzz). Each starts from its corpus in
# the tree plus what earlier runs added (build-asan/fuzz/corpus/<harness>/, never the tree)
# and prints its executions, coverage (cov: edges, ft: features) and corpus size; the table
# is kept in build-asan/fuzz/report.txt, each run's log beside it. A crash, a leak, a
# sanitizer report or an input slower than 10 s ends that harness with its input in
# build-asan/fuzz/findings/<harness>/ and makes the script fail: once fixed, the input goes
# into tests/fuzz/corpus/<harness>/ and a case into the table of its parser's tests.
# Usage: bench/fuzz.sh [MINUTES] [HARNESS...]    (harness names as in tests/fuzz/CMakeLists.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
  exit 0
fi
minutes=${1:-10}
[[ $minutes =~ ^[0-9]+$ ]] || { echo "fuzz.sh: MINUTES must be a whole number, not \"$minutes\"" >&2; exit 2; }
shift || true
ASAN_DIR=${ASAN_DIR:-build-asan}
make -s build-fuzz ASAN_DIR="$ASAN_DIR" JOBS="${JOBS:-2}" >/dev/null

harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  read -r -a harnesses <<<"$(sed -n '/^set(sonitap_fuzz_harnesses/,/)/p' tests/fuzz/CMakeLists.txt |
    tr -d '()' | sed 's/set sonitap_fuzz_harnesses//' | tr '\n' ' ')"
fi

# The words each harness's parser looks for.
dictionary_of() {
  case $1 in
    scan_code_config | key_name_config | pack_zip) echo tests/fuzz/dictionaries/pack_config.dict ;;
    audio_protocol | key_table) echo tests/fuzz/dictionaries/audio_protocol.dict ;;
    command_arguments | auto_mute_list) echo tests/fuzz/dictionaries/commands.dict ;;
  esac
}

out="$ASAN_DIR/fuzz"
mkdir -p "$out"
report="$out/report.txt"
printf '%-24s %8s %12s %8s %8s %8s  %s\n' harness minutes executions cov ft corpus outcome | tee "$report"
failed=0
for name in "${harnesses[@]}"; do
  binary="$ASAN_DIR/tests/fuzz/fuzz_$name"
  [[ -x $binary ]] || { echo "fuzz.sh: no harness \"$name\"" >&2; exit 2; }
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
  args=(-max_total_time=$((minutes * 60)) -timeout=10 -print_final_stats=1
        -artifact_prefix="$out/findings/$name/")
  dict=$(dictionary_of "$name")
  [[ -n $dict ]] && args+=(-dict="$dict")
  outcome=clean
  "$binary" "${args[@]}" "$out/corpus/$name" "tests/fuzz/corpus/$name" >"$out/$name.log" 2>&1 ||
    { outcome="FOUND: $(ls -t "$out/findings/$name" | head -n 1)"; failed=1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$out/$name.log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-24s %8s %12s %8s %8s %8s  %s\n' "$name" "$minutes" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corpus:-?}" "$outcome" | tee -a "$report"
done
exit "$failed"
