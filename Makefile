# Maple Sweep: the front door.
#
#   make run      set up this machine (Debian packages), build, and start the game
#   make test     set up, build, run every test and the browser test, then again under ASan+UBSan,
#                 then each fuzz target for a minute
#   make build    configure (Ninja, RelWithDebInfo) into build/ and build
#   make bench    build and run the benchmarks
#   make balance  the bot plays every level at a person's pace; its table goes into README.md
#   make deps     install the Debian packages the build needs (only the missing ones)
#   make web      build the browser version into build-web/site/ (WebAssembly + WebGL 2)
#   make web-run  build it and serve it on 127.0.0.1 (prints the address to open)
#   make test-web build the browser version and play it in headless Chromium
#   make bench-web  figures of the browser version (size, load time, frame rates)
#
# Pass arguments to the game with ARGS, e.g. make run ARGS="--seed 7".

SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
ARGS       ?=

NPROC      := $(shell nproc 2>/dev/null || echo 4)
# A compile job takes up to about 1 GiB (the sanitizer build's biggest files): one job a core,
# at most one per GiB of available memory, and 8 at most.
MEM_GIB    := $(shell awk '/^MemAvailable:/ {print int($$2 / 1048576)}' /proc/meminfo 2>/dev/null)
JOBS       ?= $(shell n=$(NPROC); m=$(or $(MEM_GIB),8); [ $$n -gt $$m ] && n=$$m; \
                [ $$n -gt 8 ] && n=8; [ $$n -lt 1 ] && n=1; echo $$n)
TEST_JOBS  ?= $(NPROC)
# A test that hangs fails after this many seconds instead of eating the whole CI run
# (a test may set its own TIMEOUT property).
TEST_TIMEOUT ?= 600
CTEST      := ctest --output-on-failure --no-tests=error --timeout $(TEST_TIMEOUT) -j$(TEST_JOBS)

# Everything the build, the tests and an optional window run under Xvfb need.
DEB_PACKAGES := \
  cmake ninja-build g++ make pkg-config lld \
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libglm-dev libbullet-dev \
  libopenal-dev libopenal1 libopenal-data nlohmann-json3-dev libstb-dev \
  fonts-dejavu-core libgtest-dev libbenchmark-dev \
  xvfb xauth clang-14 libclang-rt-14-dev

# UBSan stops at the first report; ASan's leak check stays on unless it cannot run here
# (LeakSanitizer does not work while the process is being traced).
UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
ASAN_OPTIONS  ?= $(shell if grep -qE '^TracerPid:[[:space:]]*[1-9]' /proc/self/status 2>/dev/null; \
                   then echo detect_leaks=0; else echo detect_leaks=1; fi):strict_string_checks=1
export UBSAN_OPTIONS ASAN_OPTIONS

# The browser build: Emscripten and the browser for its test come from Debian as well; SDL2
# and Bullet are built for wasm from Debian's source packages (web/build-deps.sh, once, into
# $(WEB_DIR)/deps). WEB_OPT=-O1 makes a quicker build for the test.
WEB_DIR      ?= build-web
WEB_DEPS     ?= build-web/deps
WEB_OPT      ?= -O2
WEB_PACKAGES := emscripten chromium dpkg-dev xz-utils cmake ninja-build \
  libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
# Debian's emcc runs its JS optimizer with node, which must find Debian's acorn module.
WEB_NODE_PATH = $(shell dpkg -L node-acorn 2>/dev/null | sed -n 's|/acorn/package.json$$||p' | head -1)

.PHONY: help deps build configure run test test-deps test-unit test-sanitize bench balance clean web web-deps web-run test-web bench-web crash-test fuzz fuzz-build test-fuzz soak

help:
	@sed -n '3,14p' $(firstword $(MAKEFILE_LIST)) | sed 's/^# \{0,1\}//'

deps:
	@set -e; \
	if ! command -v dpkg-query >/dev/null 2>&1; then \
	  echo "deps: not a Debian system; make sure these are installed: $(DEB_PACKAGES)"; \
	  exit 0; \
	fi; \
	missing=""; \
	for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q '^install ok installed$$' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then echo "deps: all packages present"; exit 0; fi; \
	if [ "$$(id -u)" = 0 ]; then sudo=""; \
	elif command -v sudo >/dev/null 2>&1; then sudo="sudo"; \
	else echo "deps: missing$$missing; run 'make deps' as root (no sudo here)" >&2; exit 1; fi; \
	echo "deps: installing$$missing"; \
	apt="env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600"; \
	$$sudo $$apt update; \
	$$sudo $$apt install -y --no-install-recommends $$missing

# CI runs no debugger: line tables (file:line in backtraces) are enough there and compile
# much faster than full debug info (full, lines or none; empty keeps the build's default).
DEBUG_INFO ?= $(if $(filter true 1 yes,$(CI)),lines)

# CI builds once from scratch: batches of files (MS_UNITY) compile that about twice as quick.
# A day-to-day build keeps file by file, where a change recompiles one file, not its batch.
UNITY ?= $(if $(filter true 1 yes,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  $(if $(DEBUG_INFO),-DMS_DEBUG_INFO=$(DEBUG_INFO))

configure:
	$(CONFIGURE) -DMS_UNITY=$(UNITY)

# When a batch fails (two files in it with the same file-local name) it says so and builds
# file by file.
build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS) || { [ "$(UNITY)" = ON ] && \
	  echo "build: the batched build failed (two files with the same file-local name?); building file by file" && \
	  $(CONFIGURE) -DMS_UNITY=OFF && cmake --build $(BUILD_DIR) -j$(JOBS); }

run: deps
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/maplesweep $(ARGS)

# Each stage of `make test` prints one line "time: STAGE Ns (ok|failed)" and appends it to
# $(TIMES); the suites' ctest output is kept in <build dir>/ctest.log. At the end (also after a
# failure) the stage times and both suites' ctest summary lines are printed together.
TIMES := $(BUILD_DIR)/stage-times.txt
# $(call stage,NAME,COMMAND): runs COMMAND, prints and records how long it took, keeps its status.
stage = s=$$(date +%s); rc=0; { $(2); } || rc=$$?; \
  line="time: $(1) $$(( $$(date +%s) - s ))s $$([ $$rc = 0 ] && echo ok || echo failed)"; \
  echo "$$line"; mkdir -p $(BUILD_DIR); echo "$$line" >> $(TIMES); exit $$rc
# $(call suite,DIR): the ctest run of one build, its output also kept in DIR/ctest.log.
suite = set -o pipefail; $(CTEST) --test-dir $(1) 2>&1 | tee $(1)/ctest.log

# The normal suite, the browser test, the sanitizer suite, then each fuzz target from its corpus
# for FUZZ_SECONDS (the sanitizer build made them); all must pass.
test:
	@mkdir -p $(BUILD_DIR); : > $(TIMES); rm -f $(BUILD_DIR)/ctest.log $(ASAN_DIR)/ctest.log; \
	t0=$$(date +%s); rc=0; \
	{ $(MAKE) --no-print-directory test-deps && $(MAKE) --no-print-directory test-unit && \
	  ( $(call stage,web,$(MAKE) --no-print-directory test-web) ) && \
	  $(MAKE) --no-print-directory test-sanitize && \
	  ( $(call stage,fuzz,$(FUZZ_RUN)) ); } || rc=$$?; \
	echo "== summary"; cat $(TIMES); \
	echo "time: total $$(( $$(date +%s) - t0 ))s on $(NPROC) cores, $(JOBS) compile jobs"; \
	for d in $(BUILD_DIR) $(ASAN_DIR); do \
	  [ -f $$d/ctest.log ] || continue; \
	  echo "$$d: $$(grep -E 'tests passed|No tests were found' $$d/ctest.log | tail -1)"; \
	done; \
	exit $$rc

test-deps:
	@$(call stage,deps,$(MAKE) --no-print-directory deps)

test-unit:
	@$(call stage,build,$(MAKE) --no-print-directory build)
	@$(call stage,ctest,$(call suite,$(BUILD_DIR)))

# The sanitizer build (clang) serves the sanitizer suite and the fuzz targets (MS_FUZZ): every
# library is instrumented for libFuzzer too, so each fuzz program costs only its own link. It
# compiles the libraries in batches (MS_UNITY, about twice as quick); when two files in a batch
# clash over a file-local name it says so and builds file by file.
SAN_CC  ?= clang-14
SAN_CXX ?= clang++-14
ASAN_CONFIGURE = { grep -qs '^CMAKE_CXX_COMPILER:.*$(SAN_CXX)$$' $(ASAN_DIR)/CMakeCache.txt || \
    rm -rf $(ASAN_DIR)/CMakeCache.txt $(ASAN_DIR)/CMakeFiles; } && \
  cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DCMAKE_C_COMPILER=$(SAN_CC) -DCMAKE_CXX_COMPILER=$(SAN_CXX) -DMS_FUZZ=ON -DMS_BUILD_BENCH=OFF
test-sanitize:
	@$(call stage,asan-build,$(ASAN_CONFIGURE) -DMS_UNITY=ON && { cmake --build $(ASAN_DIR) -j$(JOBS) || \
	  { echo "asan: the batched build failed (two files with the same file-local name?); building file by file"; \
	    $(ASAN_CONFIGURE) -DMS_UNITY=OFF && cmake --build $(ASAN_DIR) -j$(JOBS); }; })
	@echo "sanitizers: ASAN_OPTIONS=$$ASAN_OPTIONS UBSAN_OPTIONS=$$UBSAN_OPTIONS"
	@# llvmpipe's worker threads, torn down as a GL test exits, crash the leak checker's
	@# stop-the-world when many GL tests run at once: the sanitizer suite renders on one thread.
	@export LP_NUM_THREADS=0; $(call stage,asan-ctest,$(call suite,$(ASAN_DIR)))

bench: deps
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/bench/ms_bench $(ARGS)

web-deps:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WEB_PACKAGES)"

web: web-deps
	@set -e; export NODE_PATH="$(WEB_NODE_PATH)"; \
	JOBS=$(JOBS) bash web/build-deps.sh $(WEB_DEPS); \
	configure() { emcmake cmake -S web -B $(WEB_DIR)/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DMS_WEB_OPT=$(WEB_OPT) \
	  -DMS_WEB_DEPS=$(abspath $(WEB_DEPS))/prefix -DMS_WEB_SITE=$(abspath $(WEB_DIR))/site -DMS_UNITY=$$1 >/dev/null; }; \
	configure $(UNITY); \
	cmake --build $(WEB_DIR)/game -j$(JOBS) || { [ "$(UNITY)" = ON ] && \
	  echo "web: the batched build failed (two files with the same file-local name?); building file by file" && \
	  configure OFF && cmake --build $(WEB_DIR)/game -j$(JOBS); }; \
	echo "web: site in $(WEB_DIR)/site ($$(du -sh $(WEB_DIR)/site | cut -f1))"

web-run: web
	node web/serve.mjs $(WEB_DIR)/site $(or $(PORT),8080)

# The browser test: a quick (-O1) build of the site of its own, played in headless Chromium;
# the frame is checked by the desktop build's checker. playwright-core comes from the npm
# registry, pinned by web/test/package-lock.json, into web/test/node_modules (ignored).
test-web: build
	@$(MAKE) --no-print-directory web WEB_DIR=build-web/test WEB_OPT=-O1
	@command -v npm >/dev/null 2>&1 || $(MAKE) --no-print-directory deps DEB_PACKAGES=npm
	@cd web/test && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	node web/test/browser_test.mjs build-web/test/site $(BUILD_DIR)/tests/render_check $(WEB_TEST_ARGS)

# Figures of the browser build (the optimised site): its size, the time from page load to the
# first frame of the game scene, frame rates on levels 1 and 3 in headless Chromium (with the
# game's update, drawing and the browser's share of a frame), then in the same run the desktop
# build's frames of the same levels in its offscreen window.
bench-web: build web
	@cd web/test && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	node web/test/browser_test.mjs $(WEB_DIR)/site $(BUILD_DIR)/tests/render_check --measure --desktop-bench $(BUILD_DIR)/bench/ms_bench

# The bot's figures per level (minutes, trips, coins, when each tool became affordable), remade
# after every content change.
balance: build
	@d=$$(mktemp -d); status=0; \
	./$(BUILD_DIR)/maplesweep --headless --autoplay --autoplay-pace human --data-dir $$d \
	  --autoplay-report $(BUILD_DIR)/balance.json || status=$$?; \
	rm -rf $$d; python3 tools/balance_table.py $(BUILD_DIR)/balance.json README.md; exit $$status

# Crash safety, long: SIGKILL at random moments of many save cycles, the store checked after
# every kill (make test runs 12 kills). KILLS and SEED change the run.
KILLS ?= 400
SEED  ?= 1
crash-test: build
	./$(BUILD_DIR)/tests/crash_check ./$(BUILD_DIR)/maplesweep content $(BUILD_DIR)/crash_long $(KILLS) $(SEED)

# The soak, long: random player input for SOAK_MINUTES simulated minutes (an hour by default)
# under ASan and UBSan, every leaf accounted for and a save and restart checked every minute
# (make test runs 3 minutes in both suites).
SOAK_MINUTES ?= 60
soak: deps
	@$(ASAN_CONFIGURE) -DMS_UNITY=ON >/dev/null && cmake --build $(ASAN_DIR) -j$(JOBS) --target soak_check
	./$(ASAN_DIR)/tests/soak_check content $(ASAN_DIR)/soak_long $(SOAK_MINUTES) $(SEED)

# Fuzzing with clang's libFuzzer (+ ASan and UBSan): the save record, the preferences store,
# the content JSON reader and every content loader (levels, prefabs, tool data, bag tiers,
# sectors, sounds, the scene values, localization). The sanitizer build makes the programs
# ($(ASAN_DIR)/tests/fuzz/fuzz_<target>); each runs for FUZZ_SECONDS from its seed corpus in
# tests/fuzz/corpus, FUZZ_JOBS targets at a time (new inputs collect in $(FUZZ_DIR)/corpus).
# An input that crashes a target is written to $(FUZZ_DIR)/<target>-crash-* and its path
# printed: add it to tests/fuzz/corpus/<target> so the suites replay it. The last lines give
# each target's runs and seconds. make test runs them as its last stage.
FUZZ_DIR     ?= $(ASAN_DIR)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= $(NPROC)
FUZZ_TARGETS := save_record prefs_text json_content level prefab tool_data bag_upgrades sectors sounds \
                scene_values localization
FUZZ_RUN = bash tests/fuzz/run_targets.sh $(ASAN_DIR)/tests/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) \
  $(FUZZ_TARGETS)
fuzz-build: deps
	@$(ASAN_CONFIGURE) -DMS_UNITY=ON >/dev/null && \
	  cmake --build $(ASAN_DIR) -j$(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: fuzz-build
	@$(FUZZ_RUN)

# The same as a stage of its own, with its "time:" line.
test-fuzz: fuzz-build
	@$(call stage,fuzz,$(FUZZ_RUN))

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(WEB_DIR)
