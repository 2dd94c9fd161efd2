# Thin wrapper over CMake. `make run` builds and starts QMel in the current
# directory (its settings files are read from there); `make test` builds and
# runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WINDOWS_BUILD ?= build-windows
WINDOWS32_BUILD ?= build-windows32

.PHONY: all deps configure build run test check package bench fuzz sanitize clean \
	windows windows-check windows32 windows32-check

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)/app/qmel

# Everything CI runs: the suite, the suite again under sanitizers, and a
# short run of every fuzz target.
test: check windows-check windows32-check sanitize
	$(MAKE) fuzz FUZZ_SECONDS=20

# The 64-bit Windows program, cross-built with MinGW-w64, and its tests
# under Wine; its installer carries the 32-bit program too.
windows: deps windows32
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DQMEL_32BIT_PROGRAM=$(abspath $(WINDOWS32_BUILD))/qmel.exe $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-check: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# The 32-bit Windows program, for 32-bit Windows, and its portable suites
# and its DOS emulator start under 32-bit Wine.
windows32: deps
	cmake -S . -B $(WINDOWS32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS32_BUILD) -j $(JOBS)

windows32-check: windows32
	cd $(WINDOWS32_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^windows32$$'

# The suite alone, for a quick run while working.
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 600

fuzz:
	@QMEL_WITH_FUZZ=1 bash scripts/install-deps.sh
	bash fuzz/run-all.sh $(FUZZ_SECONDS)

sanitize: deps
	bash scripts/ci-sanitizers.sh

bench: build
	$(BUILD)/bench/qmel_bench

package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WINDOWS32_BUILD)
