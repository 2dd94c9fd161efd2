#!/usr/bin/env bash
# ctest-skips-test.sh SCRIPTS-DIRECTORY
# scripts/ctest.sh names every skipped test with the reason it gave, which
# ctest's own summary leaves out (a script's "SKIPPED: ..." line, a
# program's "NAME: SKIP: ..." on its error output, a GoogleTest case's
# GTEST_SKIP() message, a real one built here, or else its last line), in
# its output and in QMEL_SKIPPED_FILE for make test's summary. A failed
# test still fails the run, and no test that ran is named.
set -euo pipefail
scripts=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$here/lib.sh"
need_tool cmake cmake
need_tool c++ g++

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(skips CXX)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(cases cases.cpp)
target_link_libraries(cases GTest::gtest_main)
gtest_discover_tests(cases)
add_test(NAME script_skip COMMAND sh -c "echo looking; echo 'SKIPPED: no <loop> device & no root'; exit 77")
add_test(NAME script_silent_skip COMMAND sh -c "echo the last words; exit 77")
add_test(NAME program_skip COMMAND sh -c "echo 'wine-run.sh: SKIP: no 32-bit programs' >&2; exit 77")
set_tests_properties(script_skip script_silent_skip program_skip PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME script_pass COMMAND sh -c "echo 'SKIPPED: said by a test that passed'")
add_test(NAME script_fail COMMAND sh -c "echo broken; exit 1")
EOF
cat >"$work/project/cases.cpp" <<'EOF'
#include <gtest/gtest.h>
TEST(Cases, Skips) { GTEST_SKIP() << "needs a second user"; }
TEST(Cases, Passes) { EXPECT_EQ(1, 1); }
EOF
cmake -S "$work/project" -B "$work/build" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the project does not configure"; }
cmake --build "$work/build" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the project does not build"; }

status=0
: >"$work/gathered"
if (cd "$work/build" && QMEL_SKIPPED_FILE="$work/gathered" bash "$scripts/ctest.sh" -j 2) >"$work/out" 2>&1; then
    echo "FAIL: a run with a failed test ended with status 0"
    status=1
fi
cat "$work/out"
expected=$(cat <<'EOF'
Cases.Skips: needs a second user
program_skip: no 32-bit programs
script_silent_skip: no reason given; its last line: the last words (SKIP_RETURN_CODE=77)
script_skip: no <loop> device & no root
EOF
)
said=$(sed -n '/^Skipped, and why:$/,$ s/^  //p' "$work/out" | LC_ALL=C sort)
if [ "$said" != "$expected" ]; then
    echo "FAIL: the skips named after ctest's summary are not the four skipped tests with their reasons:"
    diff <(echo "$expected") <(echo "$said") || true
    status=1
fi
if [ "$(LC_ALL=C sort "$work/gathered")" != "$expected" ]; then
    echo "FAIL: QMEL_SKIPPED_FILE does not hold the four skipped tests with their reasons: $(cat "$work/gathered")"
    status=1
fi
[ "$status" -eq 0 ] && echo "PASS: every skipped test is named with its reason"
exit "$status"
