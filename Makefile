# Sonitap: `make run` builds and starts the program, `make test` runs every test layer.
# Both install whatever is missing first (scripts/install-deps.sh).

BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local

.PHONY: all deps sound-deps fuzz-deps ui host build build-tests run test test-cpp test-ui test-browser test-e2e bench sounds sounds-sheet clean
.PHONY: configure-asan build-asan build-fuzz build-tsan test-asan test-tsan
.PHONY: deb install uninstall test-package diagrams screenshots windows windows-deps test-windows

all: build

deps:
	@scripts/install-deps.sh

# The instrument bank and FluidSynth: only the sound generator needs them.
sound-deps:
	@scripts/install-deps.sh --sounds

# clang with libFuzzer: only the sanitizer builds and the fuzz harnesses need it.
fuzz-deps:
	@scripts/install-deps.sh --fuzz

# The renderer page build (Vite) lands in out/; the host embeds out/ and ui/sounds/.
ui: deps
	cd ui && npm run build

CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program alone.
host: deps ui
	$(CMAKE_CONFIGURE)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target sonitap

build: host

run: build
	$(BUILD_DIR)/src/sonitap

# The program, its test build and the unit tests. The tests include the check that
# the generator reproduces the committed sound library, so they install the
# generator's packages first.
build-tests: deps sound-deps ui
	$(CMAKE_CONFIGURE) -DSONITAP_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build-tests test-cpp test-ui test-browser test-e2e test-package test-windows

# A layer that finds no tests fails instead of passing silently.
test-cpp:
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# The import rules (ui/eslint.config.js), then the unit tests.
# The host's unit tests again in two sanitizer builds of their own (cmake/Sanitizers.cmake),
# only the test targets: AddressSanitizer with UndefinedBehaviorSanitizer (which also builds
# the fuzz harnesses and replays their corpora, tests/fuzz/), and ThreadSanitizer for the
# tests of the parts that run threads. Any report fails the test that caused it.
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
SANITIZER_CONFIGURE = cmake -S . -DCMAKE_C_COMPILER=clang-15 -DCMAKE_CXX_COMPILER=clang++-15 -DSONITAP_BUILD_TESTS=ON

configure-asan: deps fuzz-deps
	$(SANITIZER_CONFIGURE) -B $(ASAN_DIR) -DSONITAP_SANITIZE=address -DSONITAP_BUILD_FUZZ=ON

build-asan: configure-asan
	cmake --build $(ASAN_DIR) -j $(JOBS) --target host_tests capture_tests audio_tests packs_tests fuzz_harnesses

# The fuzz harnesses alone, for bench/fuzz.sh.
build-fuzz: configure-asan
	cmake --build $(ASAN_DIR) -j $(JOBS) --target fuzz_harnesses

build-tsan: deps fuzz-deps
	$(SANITIZER_CONFIGURE) -B $(TSAN_DIR) -DSONITAP_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS) --target host_tests capture_tests audio_tests

test-asan: build-asan
	ctest --test-dir $(ASAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)

test-tsan: build-tsan
	ctest --test-dir $(TSAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)

test-ui:
	cd ui && npm run lint && npm test

test-browser:
	cd ui && npm run test:browser

test-e2e:
	e2e/run-all.sh $(BUILD_DIR)

bench: deps ui
	$(CMAKE_CONFIGURE) -DSONITAP_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	bench/run-all.sh $(BUILD_DIR)

# Regenerates the committed sound library from the generator's source and
# the instrument bank.
sounds: deps sound-deps
	$(CMAKE_CONFIGURE) -DSONITAP_BUILD_SOUNDGEN=ON
	cmake --build $(BUILD_DIR) --target soundgen -j $(JOBS)
	$(BUILD_DIR)/tools/soundgen/soundgen ui

# One page of spectrograms of the whole library, for review at a glance (it
# stays out of ui/sounds/, whose every file the program embeds and serves).
sounds-sheet: sound-deps
	tools/soundgen/spectrogram-sheet.sh ui docs/sound-spectrograms.png

# The pictures in docs/ drawn from the Graphviz sources beside them (committed, so
# reading the docs needs no Graphviz).
diagrams:
	@scripts/install-deps.sh --diagrams
	for src in docs/*.dot; do dot -Tsvg "$$src" -o "$${src%.dot}.svg"; done

# The README's screenshots (docs/main-window.png, docs/floating-keyboard.png), taken from
# the test build on a private desktop; commit them after looking at them.
screenshots: deps sound-deps ui
	$(CMAKE_CONFIGURE) -DSONITAP_BUILD_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target sonitap sonitap-test
	SONITAP_BINARY="$(abspath $(BUILD_DIR))/src/sonitap" node tools/screenshots/take-screenshots.mjs docs

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) out

# The Debian package, $(BUILD_DIR)/sonitap_<version>_amd64.deb, and its debug symbols,
# sonitap-dbgsym_<version>_amd64.deb.
# CPack's own report names the debug package .ddeb, which finish-dbgsym.sh turns into the
# .deb Debian's tools make; so its report is kept for failures and the files left are named.
deb: build
	cd $(BUILD_DIR) && cpack -G DEB > cpack-deb.log || { cat cpack-deb.log; exit 1; }
	@sed -n 's|^CPack: - package: .*/\(sonitap_[^/]*\.deb\) generated\.$$|Package: $(BUILD_DIR)/\1|p' $(BUILD_DIR)/cpack-deb.log
	packaging/finish-dbgsym.sh $(BUILD_DIR)

# For people who build from source: `make install PREFIX=…` (default /usr/local, DESTDIR
# honoured) and `make uninstall` with the same PREFIX.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip
	@[ -n "$(DESTDIR)" ] || packaging/refresh-icon-cache.sh $(PREFIX)

uninstall:
	DESTDIR="$(DESTDIR)" packaging/uninstall.sh $(BUILD_DIR) $(PREFIX)
	@[ -n "$(DESTDIR)" ] || packaging/refresh-icon-cache.sh $(PREFIX)

# Checks the package: lintian, the desktop entry and metadata, its file list, and the
# program unpacked from it starting on a private X server.
test-package: deb
	SONITAP_DEB="$$(ls -t $(BUILD_DIR)/sonitap_*_amd64.deb | head -n 1)" SONITAP_BUILD_DIR="$(BUILD_DIR)" \
	  SONITAP_BINARY="$(abspath $(BUILD_DIR))/src/sonitap" node --test e2e/package/*.test.mjs

# The Windows build: the host's toolkit-free core, its unit tests and sonitap-core.exe,
# cross-compiled with mingw-w64 into build-windows/ (docs/windows.md). The libraries it
# needs are built once from Debian's source packages into build-windows/deps/.
WINDOWS_BUILD_DIR ?= build-windows

windows-deps:
	@scripts/install-deps.sh --windows
	scripts/windows/build-deps.sh $(WINDOWS_BUILD_DIR)/deps $(JOBS)

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-toolchain.cmake \
	  -DSONITAP_WINDOWS_DEPS=$(abspath $(WINDOWS_BUILD_DIR))/deps/prefix -DSONITAP_DEBIAN_BUILD_FLAGS=OFF \
	  -DSONITAP_BUILD_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR=$(abspath tests/windows/wine-run.sh)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# The unit tests under Wine, then the whole path: keys sent with SendInput sounding through
# Wine's audio at a private PulseAudio sink.
test-windows: windows
	ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure --no-tests=error
	SONITAP_WINDOWS_BUILD_DIR="$(abspath $(WINDOWS_BUILD_DIR))" node --test e2e/windows/*.test.mjs
