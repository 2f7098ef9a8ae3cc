# Maple Sweep: the front door.
#
#   make run      set up this machine (Debian packages), build, and start the game
#   make test     set up, build, run every test, then again under ASan+UBSan
#   make build    configure (Ninja, RelWithDebInfo) into build/ and build
#   make bench    build and run the benchmarks
#   make deps     install the Debian packages the build needs (only the missing ones)
#
# Pass arguments to the game with ARGS, e.g. make run ARGS="--seed 7".

SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
ARGS       ?=

NPROC      := $(shell nproc 2>/dev/null || echo 4)
# Compiling C++ with debug info takes about 1 GiB a job: keep it to 8 at most.
JOBS       ?= $(shell n=$(NPROC); [ $$n -gt 8 ] && n=8; echo $$n)
TEST_JOBS  ?= $(NPROC)

# Everything the build, the tests and an optional window run under Xvfb need.
DEB_PACKAGES := \
  cmake ninja-build g++ make pkg-config \
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libglm-dev libbullet-dev \
  libopenal-dev libopenal1 libopenal-data nlohmann-json3-dev libstb-dev \
  fonts-dejavu-core libgtest-dev libbenchmark-dev \
  xvfb xauth

# UBSan stops at the first report; ASan's leak check stays on unless it cannot run here
# (LeakSanitizer does not work while the process is being traced).
UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
ASAN_OPTIONS  ?= $(shell if grep -qE '^TracerPid:[[:space:]]*[1-9]' /proc/self/status 2>/dev/null; \
                   then echo detect_leaks=0; else echo detect_leaks=1; fi):strict_string_checks=1
export UBSAN_OPTIONS ASAN_OPTIONS

.PHONY: help deps build configure run test test-unit test-sanitize bench clean

help:
	@sed -n '3,10p' $(firstword $(MAKEFILE_LIST)) | sed 's/^# \{0,1\}//'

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
	$$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q; \
	$$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: deps
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/maplesweep $(ARGS)

# The normal suite, then the sanitizer suite; both must pass.
test: deps
	@$(MAKE) --no-print-directory test-unit
	@$(MAKE) --no-print-directory test-sanitize

test-unit: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(TEST_JOBS)

test-sanitize:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DMS_SANITIZE=ON -DMS_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j$(JOBS)
	@echo "sanitizers: ASAN_OPTIONS=$$ASAN_OPTIONS UBSAN_OPTIONS=$$UBSAN_OPTIONS"
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(TEST_JOBS)

bench: deps
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/bench/ms_bench $(ARGS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
