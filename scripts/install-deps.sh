#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Idempotent:
# when every package is already present it only checks and returns.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # toolchain and host libraries
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libinput-dev libudev-dev
  libbrotli-dev nlohmann-json3-dev libmp3lame-dev libpulse-dev libmpg123-dev libsamplerate0-dev libfftw3-dev
  libsndfile1-dev libarchive-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # web view media back end (audio output of the page)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio gstreamer1.0-libav
  # desktop test environment
  xvfb xauth openbox xdotool wmctrl x11-utils xcompmgr imagemagick
  pulseaudio pulseaudio-utils sox zip fonts-dejavu-core
  # Devanagari theme names and the emoji in section headers
  fonts-lohit-deva fonts-noto-color-emoji
  # browser tests
  chromium
  # renderer build
  nodejs npm
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
# The machine image may ship its own node/npm outside Debian's packages.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for pkg in "${missing[@]}"; do [[ $pkg == nodejs || $pkg == npm ]] || filtered+=("$pkg"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, exactly as locked; skipped when the lockfile has not changed since the last install.
stamp=ui/node_modules/.lock-stamp
if [[ ! -f $stamp ]] || ! cmp -s ui/package-lock.json "$stamp"; then
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
