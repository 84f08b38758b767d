#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Idempotent:
# when every package is already present it only checks and returns.
#   --sounds  also what regenerating the sound library needs (`make sounds`,
#             `make sounds-sheet` and the check that the committed library is
#             exactly what the generator makes); `make test` asks for it,
#             `make run` does not.
#   --diagrams  also Graphviz, for `make diagrams` (the committed pictures in docs/).
#   --windows also the Windows cross build and its tests under Wine (`make windows`):
#             the mingw-w64 compiler, Wine, and the source line for Debian's own
#             source packages of the libraries built for Windows.
#   --fuzz    also clang with libFuzzer and the sanitizers' symbolizer, for the
#             sanitizer builds and the fuzz harnesses (`make test-asan`,
#             `make test-tsan`, bench/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # toolchain and host libraries
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libxdamage-dev libinput-dev libudev-dev libegl-dev libgles-dev
  libbrotli-dev nlohmann-json3-dev libmp3lame-dev libpulse-dev libmpg123-dev libsamplerate0-dev libfftw3-dev
  libsndfile1-dev libarchive-dev
  # the status-area icon (StatusNotifierItem)
  libayatana-appindicator3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # real-time scheduling of the audio thread through RealtimeKit (GDBus)
  libglib2.0-dev
  # web view media back end (audio output of the page)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio gstreamer1.0-libav
  # desktop test environment
  xvfb xauth openbox xdotool wmctrl x11-utils xcompmgr imagemagick xterm dbus-daemon python3-dbus python3-gi
  pulseaudio pulseaudio-utils sox zip fonts-dejavu-core
  # PipeWire with its PulseAudio service (the other desktop sound server), under its own D-Bus session
  pipewire pipewire-pulse wireplumber dbus-daemon
  # the accessibility tree test: the AT-SPI bus and registry, and Python's AT-SPI client
  at-spi2-core python3-pyatspi
  # the emoji in section headers (the page ships its own Devanagari face)
  fonts-noto-color-emoji
  # browser tests
  chromium
  # renderer build
  nodejs npm
  # the Debian package and its checks
  dpkg-dev file lintian desktop-file-utils appstream
)

# The sound generator: FluidSynth plays the sampled instruments of the
# FluidR3 General MIDI bank (MIT licence); sox reads the library's MPEG files
# for the spectrogram sheet.
SOUND_PACKAGES=(libfluidsynth-dev fluid-soundfont-gm libsox-fmt-mp3)
# The Windows cross build: the compiler (POSIX threads, for std::thread), Wine to run
# its tests, and dpkg-dev to unpack Debian's source packages.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev)
# The sanitizer builds and the fuzz harnesses: Debian's clang 15 with its libFuzzer, and
# llvm-symbolizer so that reports name files and lines.
FUZZ_PACKAGES=(clang-15 libfuzzer-15-dev llvm-15)
for option in "$@"; do
  case $option in
    --sounds) APT_PACKAGES+=("${SOUND_PACKAGES[@]}") ;;
    --diagrams) APT_PACKAGES+=(graphviz) ;;  # draws docs/*.svg from their .dot sources (`make diagrams`)
    --windows) APT_PACKAGES+=("${WINDOWS_PACKAGES[@]}") ;;
    --fuzz) APT_PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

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
if [[ " $* " == *" --windows "* ]]; then scripts/windows/enable-deb-src.sh; fi

# The page toolchain runs on Node.js 18.19 or later (Debian 12 ships 18.20); stop early
# with a clear message instead of failing somewhere inside the build.
node_version=$(node --version 2>/dev/null || true)
if ! [[ $node_version =~ ^v([0-9]+)\.([0-9]+) ]] ||
   ((BASH_REMATCH[1] < 18 || (BASH_REMATCH[1] == 18 && BASH_REMATCH[2] < 19))); then
  echo "Sonitap needs Node.js 18.19 or later (found: ${node_version:-none})." >&2
  echo "On Debian 12: sudo apt-get install nodejs npm" >&2
  exit 1
fi

# npm packages, exactly as locked; skipped when the lockfile has not changed since the last install.
stamp=ui/node_modules/.lock-stamp
if [[ ! -f $stamp ]] || ! cmp -s ui/package-lock.json "$stamp"; then
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
