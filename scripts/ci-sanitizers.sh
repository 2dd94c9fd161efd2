#!/usr/bin/env bash
# Builds everything a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=$PWD/scripts

build=${BUILD:-build-asan}
jobs=${JOBS:-$(nproc)}

# shellcheck source=scripts/sanitizer-env.sh
. scripts/sanitizer-env.sh

make build BUILD="$build" CMAKE_FLAGS="-DQMEL_SANITIZE=ON -DQMEL_BUILD_BENCHMARKS=OFF"
# The packaging tests check the release package, whose dependencies a
# sanitized build changes (libasan8, libubsan1); they run in the normal build.
cd "$build"
bash "$scripts/ctest.sh" --output-on-failure -j "$jobs" -E '^packaging_'
