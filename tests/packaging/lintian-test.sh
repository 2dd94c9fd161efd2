#!/usr/bin/env bash
# lintian-test.sh CPACK-CONFIG VERSION COMPILE-COMMANDS SOURCE-DIR
# Builds the Debian package and holds it to Debian's standards:
# - lintian -I prints no error and no warning, and none of the hardening
#   tags below; every override in the package carries a written reason
#   and is used;
# - the program in it is stripped, without .comment section;
# - its changelog is Debian's format for this version.
# An overridden hardening tag needs its claim checked here too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$here/lib.sh"

config=$1 version=$2 compile_commands=$3 source_dir=$4
need_tool cpack cmake
need_tool lintian lintian
need_tool dpkg-parsechangelog dpkg-dev
need_tool readelf binutils

hardening_tags='hardening-no-bindnow|hardening-no-fortify-functions|hardening-no-relro|hardening-no-pie'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp
deb=$(build_deb "$config" "$tmp/out" "$version")
dpkg-deb -x "$deb" "$tmp/root"

# --- lintian ------------------------------------------------------------------
echo "== lintian -I --show-overrides $(basename "$deb")"
# It warns on stderr when run as root, as CI does; that is no finding. The
# findings are judged below, so its exit status only says whether it ran.
lintian -I --show-overrides --tag-display-limit 0 --fail-on none "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err" ||
    { cat "$tmp/lintian" "$tmp/lintian.err"; fail "lintian did not run"; }
cat "$tmp/lintian"
findings=$(grep -E '^[EW]: ' "$tmp/lintian" || true)
[ -z "$findings" ] || fail "lintian reports errors or warnings:"$'\n'"$findings"
hardening=$(grep -E "^I: [^ ]+ ($hardening_tags)( |$)" "$tmp/lintian" || true)
[ -z "$hardening" ] || fail "lintian finds the program not hardened:"$'\n'"$hardening"
stale=$(grep -E '^I: [^ ]+ (unused-override|mismatched-override)( |$)' "$tmp/lintian" || true)
[ -z "$stale" ] || fail "overrides that match nothing:"$'\n'"$stale"

# Each override line follows a comment that says why, with no blank line
# in between (lintian shows that comment beside the override).
overrides=$tmp/root/usr/share/lintian/overrides/qmel
if [ -f "$overrides" ]; then
    awk '
        /^#/ { reason = 1; next }
        /^[[:space:]]*$/ { reason = 0; next }
        !reason { print "no reason given for: " $0; bad = 1 }
    END { exit bad }' "$overrides" || fail "$overrides has overrides without a reason"
fi

# The fortify tag looks for checked variants of libc functions in the
# program; when it is overridden, the flags themselves must be there: every
# compile command of the program (not of tests, benchmarks or fuzz targets)
# optimises and fortifies.
if [ -f "$overrides" ] && grep -q '^qmel: hardening-no-fortify-functions' "$overrides"; then
    [ -f "$compile_commands" ] || fail "no $compile_commands to check the fortify flags in"
    unfortified=$(awk -v src="$source_dir/" '
        /^  "command": / { command = $0 }
        /^  "file": / {
            file = $0
            sub(/^  "file": "/, "", file); sub(/",?$/, "", file)
            if (index(file, src) == 1) {
                part = substr(file, length(src) + 1)
                if (part ~ /^(tests|bench|fuzz)\//) next
            }
            count++
            if (command !~ / -D_FORTIFY_SOURCE=2 / || command !~ / -O[123s] / || command ~ / -U_FORTIFY_SOURCE/)
                print file
        }
        END { if (!count) print "(no compile commands at all)" }' "$compile_commands")
    [ -z "$unfortified" ] || fail "compiled without -O2 -D_FORTIFY_SOURCE=2, yet the fortify tag is overridden:"$'\n'"$unfortified"
    echo "fortify flags: on every compile command of the program"
fi

# --- the program --------------------------------------------------------------
program=$tmp/root/usr/bin/qmel
sections=$(readelf -S -W "$program")
if grep -Eq ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    fail "usr/bin/qmel is not stripped"
fi
if grep -q ' \.comment ' <<<"$sections"; then
    fail "usr/bin/qmel keeps the compiler's .comment section"
fi
echo "usr/bin/qmel: stripped, no .comment"

# --- changelog ----------------------------------------------------------------
changelog=$tmp/root/usr/share/doc/qmel/changelog.gz
[ -f "$changelog" ] || fail "no usr/share/doc/qmel/changelog.gz"
logged=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version) || fail "dpkg-parsechangelog cannot read the changelog"
[ "$logged" = "$version" ] || fail "the changelog's newest entry is $logged, the package $version"
echo "changelog: newest entry $logged"
