#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build into DEPS_DIR/prefix, once: from
# Debian's own source packages (apt-get source, with Debian's patches applied), and
# GoogleTest from the source Debian installs in /usr/src/googletest. A library already
# built from the same source version is skipped, so a second run only checks.
#   build-deps.sh DEPS_DIR [JOBS]
# What is built, and why each one this way:
#   libsndfile    the decoder the host uses on Linux, built without its external codecs:
#                 WAV, AIFF and the other built-in formats decode (the sound library is
#                 WAV); FLAC, Ogg and MPEG would need five more libraries.
#   libsamplerate the resampler of decoded files, as on Linux.
#   fftw3         single precision only, for the convolver (the reverb).
#   nlohmann-json header-only: Debian's own headers, reached through the prefix.
# libarchive (pack import and export) and libpulse are not built: the Windows core
# neither imports packs nor talks to a PulseAudio server.
set -euo pipefail
deps=$(realpath -m "$1")
jobs=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(realpath "$here/../../cmake/windows/mingw-w64-toolchain.cmake")
prefix=$deps/prefix
mkdir -p "$deps/src" "$deps/build" "$prefix"

# cmake_build NAME SOURCE_DIR STAMP CMAKE_ARGS...
cmake_build() {
  local name=$1 source=$2 stamp=$3
  shift 3
  if [[ -f $prefix/.built-$name ]] && [[ $(cat "$prefix/.built-$name") == "$stamp" ]]; then return; fi
  echo "Building $name ($stamp) for Windows"
  rm -rf "$deps/build/$name"
  cmake -S "$source" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0069=NEW "$@" >"$deps/build/$name.log" 2>&1 ||
    { tail -n 30 "$deps/build/$name.log" >&2; exit 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build/$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 ||
    { tail -n 30 "$deps/build/$name.log" >&2; exit 1; }
  echo "$stamp" >"$prefix/.built-$name"
}

# debian_source PACKAGE: unpacks Debian's current source of PACKAGE under src/ (fetched
# once) and prints its folder and version.
debian_source() {
  local package=$1 version folder
  version=$(apt-cache showsrc "$package" | awk '/^Version:/ {print $2; exit}')
  [[ -n $version ]] || { echo "no source package $package (is deb-src enabled? scripts/install-deps.sh --windows)" >&2; exit 1; }
  folder=$deps/src/$package-${version#*:}
  if [[ ! -d $folder ]]; then
    (cd "$deps/src" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1 &&
      dpkg-source -x --no-check "$(ls -t "${package}"_*.dsc | head -n 1)" "$folder" >/dev/null)
  fi
  echo "$folder $version"
}

read -r folder version < <(debian_source libsndfile)
cmake_build libsndfile "$folder" "$version" -DBUILD_TESTING=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF
read -r folder version < <(debian_source libsamplerate)
cmake_build libsamplerate "$folder" "$version" -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF
read -r folder version < <(debian_source fftw3)
# mingw has no aligned malloc that fftw recognises: its own allocator aligns.
cmake_build fftw3f "$folder" "$version" -DBUILD_TESTS=OFF -DENABLE_FLOAT=ON -DENABLE_SSE2=ON \
  -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC
cmake_build googletest /usr/src/googletest "$(dpkg-query -W -f='${Version}' googletest)" -Dgtest_disable_pthreads=OFF

# nlohmann-json is header-only: its Debian package config, reached from the prefix so that
# no Linux include folder enters the Windows build.
mkdir -p "$prefix/include" "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sfn /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
