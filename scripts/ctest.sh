#!/usr/bin/env bash
# ctest.sh CTEST-ARGUMENTS...
# Runs ctest in the build directory it is started in, then names every test
# that was skipped with the reason the test gave: ctest's own summary says
# only "(Skipped)". A test script gives its reason on a line "SKIPPED: ..."
# (or "PROGRAM: SKIP: ..."), a GoogleTest case in the lines after
# "...: Skipped"; of a test that gives none, its last line is shown. When QMEL_SKIPPED_FILE
# names a file, the same lines are added to it (make test's stage summary).
# Exits with ctest's status.
set -uo pipefail
report=$PWD/Testing/Temporary/qmel-ctest-report.xml
rm -f "$report"
ctest --output-junit "$report" "$@"
status=$?
[ -f "$report" ] || exit "$status"

# The JUnit report keeps each test's output; a skipped test has <skipped>.
skipped=$(awk '
    function unescape(text) {
        gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
        gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
        return text
    }
    function add(line) {
        line = unescape(line)
        sub(/^[ \t]+/, "", line); sub(/[ \t\r]+$/, "", line)
        if (line != "") reason = reason (reason == "" ? "" : "; ") line
    }
    function report() {
        if (is_skipped) {
            if (reason == "") reason = "no reason given; its last line: " (last == "" ? "none" : unescape(last)) " (" how ")"
            print name ": " reason
        }
    }
    /^\t<testcase / {
        match($0, /name="[^"]*"/)
        name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
        is_skipped = 0; reason = ""; last = ""; in_out = 0; in_gtest = 0
        next
    }
    /^\t\t<skipped / {
        is_skipped = 1
        how = $0; sub(/.*message="/, "", how); sub(/".*/, "", how)
        next
    }
    /^\t<\/testcase>/ { report(); in_out = 0; next }
    {
        line = $0
        if (!in_out) {
            if (!sub(/^\t\t<system-out>/, "", line)) next
            in_out = 1
        }
        if (sub(/<\/system-out>$/, "", line)) in_out = 0
        if (match(line, /(^|: )SKIP(PED)?: /)) add(substr(line, RSTART + RLENGTH))
        else if (line ~ /^\[  SKIPPED \]/ || line ~ /^\[ *(RUN|OK|FAILED) *\]/) in_gtest = 0
        else if (in_gtest) add(line)
        else if (line ~ /: Skipped$/) in_gtest = 1
        if (line ~ /[^ \t]/) last = line
    }
' "$report")
if [ -n "$skipped" ]; then
    echo
    echo "Skipped, and why:"
    mapfile -t lines <<<"$skipped"
    printf '  %s\n' "${lines[@]}"
    [ -z "${QMEL_SKIPPED_FILE:-}" ] || echo "$skipped" >>"$QMEL_SKIPPED_FILE"
fi
exit "$status"
