#!/bin/sh
# Turns the debug-symbol package CPack writes (build/<name>-dbgsym_<version>_<arch>.ddeb) into
# the one Debian's own tools would make: named .deb, its md5sums listing paths inside the
# package (CPack 3.25 writes those of its staging folder), its documentation folder a link
# to the program's, as debhelper does for every -dbgsym package.
#   packaging/finish-dbgsym.sh BUILD_DIR
set -eu
cd "$1"
for ddeb in *-dbgsym_*.ddeb; do
  [ -e "$ddeb" ] || continue
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -R "$ddeb" "$work/pkg"
  package=$(sed -n 's/^Package: //p' "$work/pkg/DEBIAN/control")
  mkdir -p "$work/pkg/usr/share/doc"
  ln -s "${package%-dbgsym}" "$work/pkg/usr/share/doc/$package"
  chmod 644 "$work"/pkg/usr/lib/debug/.build-id/*/*.debug
  (cd "$work/pkg" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k 2 > DEBIAN/md5sums)
  dpkg-deb --root-owner-group -b "$work/pkg" "${ddeb%.ddeb}.deb" > /dev/null
  rm -rf "$work" "$ddeb"
  trap - EXIT
  echo "Debug symbols: $1/${ddeb%.ddeb}.deb"
done
