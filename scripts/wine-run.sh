#!/usr/bin/env bash
# Runs a cross-built 64-bit Windows program under Wine, for ctest:
#   wine-run.sh STATE_DIR [--cleanup | PROGRAM.exe ARGS...]
# All runs of one test run share one fresh Wine prefix in a temporary folder,
# made by the first run (under a lock) and named in STATE_DIR/prefix; the
# cleanup run ends its wineserver and removes it. A 32-bit program is refused:
# wine64 alone would print a hint and exit 0 without running it.
set -euo pipefail

state=$1
shift
mkdir -p "$state"

wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || wine64=/usr/lib/wine/wine64
if [ ! -x "$wine64" ]; then
    echo "wine-run.sh: wine64 is not installed (scripts/install-deps.sh windows installs it)" >&2
    exit 2
fi
export WINELOADER=$wine64
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

exec 9>"$state/lock"
flock 9
prefix=$(cat "$state/prefix" 2>/dev/null || true)

if [ "${1:-}" = --cleanup ]; then
    if [ -n "$prefix" ] && [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
        WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
        rm -rf -- "$prefix"
    fi
    rm -f "$state/prefix"
    exit 0
fi

if [ -z "$prefix" ] || [ ! -f "$prefix/system.reg" ]; then
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/qmel-wine.XXXXXX")
    WINEPREFIX=$prefix "$wine64" wineboot --init >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    if [ ! -f "$prefix/system.reg" ]; then
        echo "wine-run.sh: could not make a Wine prefix in $prefix" >&2
        rm -rf -- "$prefix"
        exit 2
    fi
    echo "$prefix" >"$state/prefix"
fi
flock -u 9
exec 9>&-
export WINEPREFIX=$prefix

program=$1
shift
# The PE header's machine field: 0x8664 is x86-64.
offset=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$program" | tr -d ' ')
if [ "$machine" != 8664 ]; then
    echo "wine-run.sh: $program is not a 64-bit Windows program (machine $machine)" >&2
    exit 2
fi
exec "$wine64" "$program" "$@"
