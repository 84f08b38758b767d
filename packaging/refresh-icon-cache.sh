#!/usr/bin/env bash
# Brings the hicolor icon cache under PREFIX up to date after an install or uninstall, when
# there is one: a stale cache would hide a new icon or keep showing a removed one. Without
# a cache the toolkit reads the folders themselves, so none is created.
set -euo pipefail
prefix=${1:?usage: refresh-icon-cache.sh PREFIX}
theme="$prefix/share/icons/hicolor"
if [[ -f $theme/icon-theme.cache ]] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache --quiet --ignore-theme-index --force "$theme"
fi
