#!/usr/bin/env bash
# shipped-program-test.sh QMEL.EXE BUILD-DIRECTORY README OBJDUMP
# The program as it is shipped: at the top of the build tree, where the
# README says the build puts it, without debug data, which lies in
# qmel.exe.debug beside it and is linked from the program.
set -euo pipefail

qmel_exe=$1 build=$2 readme=$3 objdump=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(realpath "$qmel_exe")" = "$(realpath "$build")/qmel.exe" ] ||
    fail "the program is built to $qmel_exe, not to the top of the build tree"
grep -q 'build-windows/qmel\.exe' "$readme" || fail "the README does not name build-windows/qmel.exe"
grep -q 'build-windows/app/' "$readme" && fail "the README names another place in the build tree"

sections() { "$objdump" -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'; }
debug=$(sections "$qmel_exe" | grep '^\.debug' | tr '\n' ' ' || true)
[ -z "$debug" ] || fail "qmel.exe carries debug sections: $debug"
sections "$qmel_exe" | grep -qx '\.gnu_debuglink' || fail "qmel.exe has no link to its debug file"
[ -f "$qmel_exe.debug" ] || fail "no qmel.exe.debug beside qmel.exe"
sections "$qmel_exe.debug" | grep -qx '\.debug_info' || fail "qmel.exe.debug holds no debug data"
echo "PASS: $(stat -c %s "$qmel_exe") bytes shipped, $(stat -c %s "$qmel_exe.debug") bytes of debug data beside it"
