# Thin wrapper over CMake. `make run` builds and starts QMel in the current
# directory (its settings files are read from there), with only what building
# and running need; `make test` builds and runs every test. Each target first
# installs the package lists it needs (scripts/deps/*.txt). Everything is
# found beside this file and built there, so `make -f CHECKOUT/Makefile run`
# works from any directory and starts QMel in that directory.
ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
BUILD ?= $(ROOT)/build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

WINDOWS_BUILD ?= $(ROOT)/build-windows
WINDOWS32_BUILD ?= $(ROOT)/build-windows32

.PHONY: all deps deps-run deps-package deps-windows configure configure-program build program run test check \
	package bench fuzz sanitize clean windows windows-check windows32 windows32-check

all: build

deps-run:
	@bash $(ROOT)/scripts/install-deps.sh run

deps-package:
	@bash $(ROOT)/scripts/install-deps.sh run package

# Everything the suite needs on Linux.
deps:
	@bash $(ROOT)/scripts/install-deps.sh run package test

deps-windows:
	@bash $(ROOT)/scripts/install-deps.sh run package test windows

# The program alone: no tests, no benchmark.
configure-program: deps-run
	cmake -S $(ROOT) -B $(BUILD) -DQMEL_BUILD_TESTS=OFF -DQMEL_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)

program: configure-program
	cmake --build $(BUILD) -j $(JOBS) --target qmel

configure: deps
	cmake -S $(ROOT) -B $(BUILD) -DQMEL_BUILD_TESTS=ON -DQMEL_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: program
	@bash $(ROOT)/scripts/run.sh $(BUILD)/app/qmel

# Everything CI runs: the suite, the suite again under sanitizers, and a
# short run of every fuzz target. Every stage runs even when one before it
# failed, so that one failure hides nothing; the summary names each stage's
# result and every test it skipped, with the test's reason (scripts/ctest.sh
# gathers them), and the status is a failure when any failed.
TEST_STAGES = check windows-check windows32-check sanitize fuzz@FUZZ_SECONDS=20

test:
	@failed=0; summary=$$(mktemp); skipped=$$(mktemp); \
	for stage in $(TEST_STAGES); do \
		target=$${stage%%@*}; variables=; \
		case $$stage in *@*) variables=$${stage#*@} ;; esac; \
		: >"$$skipped"; \
		if QMEL_SKIPPED_FILE=$$skipped $(MAKE) -f $(ROOT)/Makefile $$target $$variables; then result=passed; else result=FAILED; failed=1; fi; \
		count=$$(grep -c . "$$skipped"); \
		[ "$$count" -eq 0 ] || result="$$result, $$count skipped:"; \
		echo "  $$target$${variables:+ $$variables}: $$result" >>"$$summary"; \
		sed 's/^/      /' "$$skipped" >>"$$summary"; \
	done; \
	printf '\nmake test, stage by stage:\n'; cat "$$summary"; rm -f "$$summary" "$$skipped"; \
	exit $$failed

# The 64-bit Windows program, cross-built with MinGW-w64, and its tests
# under Wine; its installer carries the 32-bit program too.
windows: deps-windows windows32
	cmake -S $(ROOT) -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake \
		-DQMEL_32BIT_PROGRAM=$(abspath $(WINDOWS32_BUILD))/qmel.exe $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-check: windows
	cd $(WINDOWS_BUILD) && bash $(ROOT)/scripts/ctest.sh --output-on-failure -j $(JOBS)

# The 32-bit Windows program, for 32-bit Windows, and its portable suites
# and its DOS emulator start under 32-bit Wine.
windows32: deps-windows
	cmake -S $(ROOT) -B $(WINDOWS32_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-i686.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS32_BUILD) -j $(JOBS)

# A machine that runs no 32-bit programs skips these suites, and says why first.
windows32-check: windows32
	@bash $(ROOT)/scripts/wine-run.sh $(WINDOWS32_BUILD)/wine --runs-32-bit || true
	cd $(WINDOWS32_BUILD) && bash $(ROOT)/scripts/ctest.sh --output-on-failure -j $(JOBS) -L '^windows32$$'

# The suite alone, for a quick run while working.
check: build
	cd $(BUILD) && bash $(ROOT)/scripts/ctest.sh --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 600

fuzz: deps
	bash $(ROOT)/fuzz/run-all.sh $(FUZZ_SECONDS)

sanitize: deps
	bash $(ROOT)/scripts/ci-sanitizers.sh

bench: build
	$(BUILD)/bench/qmel_bench

package: deps-package program
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WINDOWS32_BUILD)
