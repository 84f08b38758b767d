#!/usr/bin/env bash
# Lets apt fetch Debian's source packages (`apt-get source`) from the same archive the
# machine installs from: the libraries the Windows build needs are built from them. Adds a
# deb-src twin of every deb entry once; does nothing when source entries exist already.
set -euo pipefail
if apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then exit 0; fi
SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
target=/etc/apt/sources.list.d/sonitap-deb-src
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee $target.sources >/dev/null
else
  grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' | $SUDO tee $target.list >/dev/null
fi
$SUDO apt-get update -qq
