# Sourced by the benchmark scripts from the project's root: sets BUILD_DIR from a script's
# first argument (default "build"). With -h or --help it prints the script's opening
# comment and ends; a folder that is not there ends the script with a clear message
# instead of a tool's error.
use_build_dir() {
  local script arg=${1:-build}
  script="$(dirname "${BASH_SOURCE[0]}")/$(basename "$0")"
  if [[ $arg == -h || $arg == --help ]]; then
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$script"
    exit 0
  fi
  if [[ ! -d $arg ]]; then
    echo "$(basename "$script"): no build folder \"$arg\" (see --help)" >&2
    exit 2
  fi
  BUILD_DIR="$(realpath "$arg")"
}
