#!/usr/bin/env bash
# Runs a Windows program under Wine: CTest's emulator for the Windows build's tests.
#   wine-run.sh PROGRAM.exe [ARGS...]   in the shared test prefix when one is made (its folder
#                                       is in $SONITAP_WINE_PREFIX_FILE), else in a prefix of
#                                       its own, made in a temporary folder and removed after
#   wine-run.sh --make-prefix           makes the shared prefix (the tests' fixture)
#   wine-run.sh --remove-prefix         ends its wineserver and removes it
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine: nothing asks to install them into the fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
prefix_file=${SONITAP_WINE_PREFIX_FILE:-}

make_prefix() {
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/sonitap-wine.XXXXXX")
  # The server stays up for the programs that follow; remove_prefix ends it.
  if ! WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1 || ! WINEPREFIX=$prefix wineboot --init >/dev/null 2>&1; then
    remove_prefix "$prefix"
    echo "wine-run.sh: cannot make a Wine prefix" >&2
    return 1
  fi
  echo "$prefix"
}

remove_prefix() {
  local prefix=$1
  [[ -d $prefix ]] || return 0
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
}

case ${1:-} in
  --make-prefix)
    [[ -n $prefix_file ]] || { echo "wine-run.sh: SONITAP_WINE_PREFIX_FILE is not set" >&2; exit 2; }
    [[ -f $prefix_file ]] && remove_prefix "$(cat "$prefix_file")"
    make_prefix >"$prefix_file"
    ;;
  --remove-prefix)
    [[ -n $prefix_file && -f $prefix_file ]] || exit 0
    remove_prefix "$(cat "$prefix_file")"
    rm -f "$prefix_file"
    ;;
  *)
    if [[ -n $prefix_file && -f $prefix_file ]]; then
      WINEPREFIX=$(cat "$prefix_file") exec wine "$@"
    fi
    prefix=$(make_prefix)
    trap 'remove_prefix "$prefix"' EXIT
    WINEPREFIX=$prefix wine "$@"
    ;;
esac
