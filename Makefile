# Every target sets itself up on a fresh Debian 12 machine: missing packages are installed
# (apt-get, as root, or through sudo), then CMake configures and builds.

BUILD_DIR := build
ASAN_DIR := build-asan
JOBS := $(shell nproc)

# Build: compiler, ACE, SQLite, minizip, libsodium (the signatures of update answers), OpenSSL's
# libcrypto (the archives' SHA-256), Xlib, cairo, pango, and the metric-compatible fonts the
# windows' sizes assume. Tests and benchmarks: GoogleTest, Google Benchmark, and the real programs
# the tests talk to (nginx, zip, curl, libcurl as a benchmark peer, Xvfb, xdotool, ImageMagick,
# and openssl, with which fenwix-sign's test makes a block with standard tools). The error-report
# inbox (tools/report-inbox): FastCGI, libpq, PostgreSQL's server, which its tests start in a
# throwaway cluster, and sqlite3, with which the demos and make serve's test read its store; its
# console's tests read the JSON answers with nlohmann-json and load the page in headless Chromium
# (its console messages, the page after its scripts ran, a screenshot).
DEBIAN_PACKAGES := cmake make g++ pkg-config libace-dev libsqlite3-dev zlib1g-dev libminizip-dev \
	libsodium-dev libx11-dev libcairo2-dev libpango1.0-dev fonts-liberation2 googletest libgtest-dev \
	libgmock-dev libbenchmark-dev nginx-light zip unzip curl libcurl4-openssl-dev xvfb xdotool \
	imagemagick openssl libssl-dev libfcgi-dev libpq-dev postgresql sqlite3 \
	nlohmann-json3-dev chromium

# The benchmarks only (make bench, make bench-publisher): strace counts the system calls of an
# operation; wrk loads the publisher's nginx, and sqlite3 counts the reports stored.
BENCH_PACKAGES := strace wrk sqlite3

# The Debian packages only (make dist-deb, and the suite's test of them): debhelper and dpkg-dev
# build them, lintian checks them. The package build runs as root or, since debian/control says
# Rules-Requires-Root: no, as any user: it needs no fakeroot.
DEB_PACKAGES := debhelper dpkg-dev lintian
DIST_DIR := dist

# The naming check only (make tidy): clang-tidy, and jq to read the compile commands.
TIDY_PACKAGES := clang-tidy jq

# Fuzzing only (make fuzz): clang and its libFuzzer runtime.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_DIR := build-fuzz
FUZZ_SECONDS := 60
FUZZ_TARGETS := update_answer response_head tls_response archive
FUZZ_RSS_MB := 512
FUZZ_MALLOC_MB := 128

# The Windows build (make windows, make windows-test): Debian's MinGW-w64 compilers with the POSIX
# thread model, zlib for MinGW-w64, Wine to run the 64-bit test programs with Wine's own fonts
# (Marlett draws the captions' buttons), dpkg-dev for the source packages of ACE, minizip and
# libsodium, which tools/windows/prepare.sh builds for each architecture, and autoconf, automake
# and libtool for libsodium's configure script, which its Debian source leaves to be made. 32-bit Windows programs are built
# and linked only: this machine's Wine cannot run them.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine64 \
	fonts-wine dpkg-dev autoconf automake libtool
WINDOWS_DIR := build-windows
WINDOWS_ARCHS := x86_64 i686

# The Windows release archive (make dist-windows) and its tests: llvm for llvm-dlltool, which
# makes the Visual C++ import libraries fenwix.lib from entry/fenwix_c.def; zip; clang and lld
# (lld-link) to build a game for the MSVC targets against them, as Visual C++ would.
DIST_PACKAGES := llvm lld clang zip

.PHONY: all deps build demo serve demo-windows test bench bench-publisher check-asan tidy fuzz \
	windows windows-test format dist dist-deb dist-windows clean

all: build

deps:
	@missing=""; \
	for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive \
	    apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The sample game against the publisher's half on loopback (tools/publish-sample/serve.sh, see
# README); without a display it plays by itself on Xvfb and leaves screenshots in demo-out/.
demo: build
	tools/demo/demo.sh $(BUILD_DIR) demo-out

# The publisher's half on loopback: the sample catalogue (tools/publish-sample/) published signed
# by fenwix-publish and served by nginx over HTTPS (its test CA in serve-out/tls/ca.pem), and the
# report inbox behind it; prints the addresses. Everything is in serve-out/.
serve: build
	tools/publish-sample/serve.sh start $(BUILD_DIR) serve-out
	@echo "stop with: tools/publish-sample/serve.sh stop serve-out"

# The Linux suite, then the Windows one. The suite builds the Debian packages and the Windows
# release archive too.
test: build dist-windows
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(DEB_PACKAGES)"
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(windows_suite)

# The timings (medians and spread over repetitions, then the ratio table), then the system calls
# per operation: everything the README's performance section quotes.
bench:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(BENCH_PACKAGES)"
	cmake -S . -B $(BUILD_DIR) -DFENWIX_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target fenwix_bench fenwix_syscalls
	$(BUILD_DIR)/bench/fenwix_bench
	$(BUILD_DIR)/bench/fenwix_syscalls

# The publisher's side under load on loopback (bench/publisher_bench.sh): update checks served
# from the published site beside one fixed file, and reports posted into the inbox's stores.
bench-publisher:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(BENCH_PACKAGES)"
	cmake -S . -B $(BUILD_DIR) -DFENWIX_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target fenwix-publish fenwix-inbox fenwix_report_body
	bench/publisher_bench.sh $(BUILD_DIR) $(BUILD_DIR)/bench-publisher

check-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DFENWIX_SANITIZE=ON -DFENWIX_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# The layers' code against the naming rule of .clang-tidy, as each system's build compiles it
# (tools/tidy/tidy.sh): the Linux build's and the x86_64 Windows build's compile commands, which
# configuring gives; nothing needs to be built.
tidy:
	@$(MAKE) --no-print-directory deps \
	  DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(WINDOWS_PACKAGES) $(TIDY_PACKAGES)"
	cmake -S . -B $(BUILD_DIR) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	$(call windows_configure,x86_64)
	tools/tidy/tidy.sh $(BUILD_DIR) $(WINDOWS_DIR)/x86_64

# Each fuzzer runs for FUZZ_SECONDS from the seeds in fuzz/corpus/<target>; what it learns is kept
# in $(FUZZ_DIR)/corpus, inputs that crash, hang or leak land in $(FUZZ_DIR)/findings. The memory
# limits hold the readers to bounded memory: an input that makes one allocate more than
# FUZZ_MALLOC_MB at once, or grow beyond FUZZ_RSS_MB, is a finding.
fuzz:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(FUZZ_PACKAGES)"
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFENWIX_FUZZ=ON -DFENWIX_SANITIZE=ON -DFENWIX_BENCH=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzzer)
	@failed=""; \
	for t in $(FUZZ_TARGETS); do \
	  case $$t in archive) dict="";; *) dict="-dict=fuzz/http.dict";; esac; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/findings/$$t; \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  UBSAN_OPTIONS=print_stacktrace=1 $(FUZZ_DIR)/fuzz/$${t}_fuzzer $$dict \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=$(FUZZ_RSS_MB) \
	    -malloc_limit_mb=$(FUZZ_MALLOC_MB) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/findings/$$t/ $(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t \
	    || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then \
	  echo "fuzzing found problems in:$$failed (inputs in $(FUZZ_DIR)/findings)"; exit 1; \
	fi

# One architecture's build folder configured: ACE and minizip for it (tools/windows/prepare.sh),
# then CMake with its compile commands, which make tidy reads.
define windows_configure
tools/windows/prepare.sh $(WINDOWS_DIR) $(JOBS) $(1)
cmake --no-warn-unused-cli -S . -B $(WINDOWS_DIR)/$(1) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$(1).cmake \
  -DFENWIX_ACE_ROOT=$(CURDIR)/$(WINDOWS_DIR)/ace-$(1) \
  -DFENWIX_MINIZIP_ROOT=$(CURDIR)/$(WINDOWS_DIR)/src/minizip -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
endef

# x86_64: the library, the publisher's tools and every test program. i686: the library, whose
# exports are checked; its programs could not run here.
windows:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(WINDOWS_PACKAGES)"
	$(call windows_configure,x86_64)
	cmake --build $(WINDOWS_DIR)/x86_64 -j $(JOBS) --target all
	$(call windows_configure,i686)
	cmake --build $(WINDOWS_DIR)/i686 -j $(JOBS) --target fenwix

# The Windows half of a release: $(DIST_DIR)/fenwix-<version>-windows.zip, both architectures'
# DLLs stripped with their debug files, MinGW's and Visual C++'s import libraries, the headers,
# the publisher's tools for Windows, a sample .reg and README.txt (tools/windows/dist.sh).
dist-windows: windows
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(DIST_PACKAGES)"
	sh tools/windows/dist.sh $(WINDOWS_DIR) $(DIST_DIR)

# The sample game for Windows under wine64 on Xvfb, played by itself as make demo plays it on
# Linux, against the publisher's half that the Linux build's tools run; screenshots in
# demo-out-windows/.
demo-windows: build windows
	FENWIX_TOOLS_BUILD=$(BUILD_DIR) tools/demo/demo-windows.sh $(WINDOWS_DIR)/x86_64 demo-out-windows

# The 64-bit programs and packaging tests under wine64, the release archive's among them (its
# DLLs, a game linked as Visual C++ links one, its publisher's tools); the 32-bit DLL's exports
# are read from the file; make demo-windows from start to end, in a prefix of its own. The update
# service of the game tests and the demo runs the Linux build's tools.
define windows_suite
FENWIX_TOOLS_BUILD=$(BUILD_DIR) tools/windows/run-tests.sh $(WINDOWS_DIR)/x86_64 $(WINDOWS_DIR)/x86_64/tests/*_tests.exe \
  tests/packaging/windows_exports_test.sh tests/packaging/windows_game_test.sh \
  tests/packaging/c_game_test.sh tests/packaging/windows_dist_test.sh \
  tests/packaging/msvc_game_test.sh tests/packaging/windows_tools_test.sh
sh tests/packaging/windows_exports_test.sh $(WINDOWS_DIR)/i686 .
FENWIX_TOOLS_BUILD=$(BUILD_DIR) sh tests/demo/demo_test.sh $(WINDOWS_DIR)/x86_64 . $(WINDOWS_DIR)/x86_64/demo-out
endef

windows-test: build dist-windows
	$(windows_suite)

# The Debian packages (debian/, README "Using it from a game"): libfenwix<major>, libfenwix-dev
# and fenwix-tools with their debug symbols, built by dpkg-buildpackage from a copy of the tree
# with parallel=$(JOBS) and held to lintian (tools/debian/build-debs.sh); the .debs, .changes and
# .buildinfo land in $(DIST_DIR)/.
dist-deb:
	@$(MAKE) --no-print-directory deps DEBIAN_PACKAGES="$(DEBIAN_PACKAGES) $(DEB_PACKAGES)"
	tools/debian/build-debs.sh . $(DIST_DIR) $(JOBS)

# A release in $(DIST_DIR)/: the Debian packages, the Windows archive and SHA256SUMS over them;
# with DIST_KEY=FILE, the publisher's secret key (fenwix-sign keygen), SHA256SUMS.sig too, the
# Ed25519 signature of SHA256SUMS that openssl checks (tools/release/checksums.sh says how).
dist: dist-deb dist-windows
	tools/release/checksums.sh $(DIST_DIR) $(DIST_KEY)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(DIST_DIR)
