#!/usr/bin/env bash
# Removes what `make install PREFIX=…` put under PREFIX: the install rules are run into an
# empty staging folder, and exactly the files they produce are removed from PREFIX, so the
# list can never drift from the rules. Other files under PREFIX are left alone.
set -euo pipefail
build=${1:?usage: uninstall.sh BUILD_DIR PREFIX}
prefix=${2:?usage: uninstall.sh BUILD_DIR PREFIX}
[[ $prefix == /* ]] || { echo "PREFIX must be an absolute path, not \"$prefix\"" >&2; exit 2; }
[[ -f $build/cmake_install.cmake ]] || { echo "no build in $build: run make build first" >&2; exit 2; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

removed=0
while IFS= read -r -d '' file; do
  target="${DESTDIR:-}$prefix/${file#./}"
  if [[ -e $target || -L $target ]]; then
    rm -f -- "$target"
    echo "-- Removed: $target"
    removed=$((removed + 1))
  fi
done < <(cd "$stage$prefix" && find . \( -type f -o -type l \) -print0)
# The program's own documentation folder goes with its files; shared folders stay.
rmdir --ignore-fail-on-non-empty "${DESTDIR:-}$prefix/share/doc/sonitap" 2>/dev/null || true
echo "-- $removed files removed from ${DESTDIR:-}$prefix"
