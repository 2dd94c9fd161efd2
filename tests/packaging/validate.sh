#!/usr/bin/env bash
# validate.sh desktop FILE | metainfo FILE | manpage FILE VERSION
# Runs Debian's validator on a configured desktop entry or AppStream file,
# or renders a manual page as man does at 80 columns. Any hint or warning
# counts as a failure, not only errors.
set -euo pipefail
# shellcheck source=tests/packaging/lib.sh
. "$(dirname "$0")/lib.sh"

kind=$1 file=$2
[ -f "$file" ] || fail "$file does not exist"
case $kind in
desktop)
    need_tool desktop-file-validate desktop-file-utils
    output=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate: $output"
    [ -z "$output" ] || fail "desktop-file-validate: $output"
    ;;
metainfo)
    need_tool appstreamcli appstream
    appstreamcli validate --no-net --strict --explain "$file" || fail "appstreamcli validate"
    ;;
manpage)
    need_tool man man-db
    version=$3
    # man and groff write their warnings to stderr; the page goes to stdout.
    warnings=$(mktemp)
    trap 'rm -f "$warnings"' EXIT
    page=$(MANWIDTH=80 man --warnings -l "$file" 2>"$warnings") || fail "man -l $file failed: $(cat "$warnings")"
    [ ! -s "$warnings" ] || fail "man --warnings -l $file:"$'\n'"$(cat "$warnings")"
    # What a manual page of a program is expected to hold; qmel has no
    # options, and the page says so under OPTIONS.
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES "SEE ALSO"; do
        grep -qx "$section" <<<"$page" || fail "$file has no section $section"
    done
    grep -Eq "^ +qmel - " <<<"$page" || fail "$file: NAME does not read 'qmel - ...'"
    footer=$(tail -n 1 <<<"$page")
    [[ $footer == "QMel $version "* ]] || fail "$file: the footer does not name QMel $version: $footer"
    ;;
*)
    fail "unknown kind $kind"
    ;;
esac
echo "$file: valid"
