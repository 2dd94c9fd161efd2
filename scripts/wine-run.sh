#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, for ctest:
#   wine-run.sh STATE_DIR [--cleanup | PROGRAM.exe ARGS...]
# A 64-bit program runs in a 64-bit Wine prefix, a 32-bit one in a 32-bit
# prefix of Debian's 32-bit Wine (wine32), as on 32-bit Windows. All runs of
# one test run share one fresh prefix of each kind in a temporary folder,
# made by the first run that needs it (under a lock) and named in
# STATE_DIR/prefix or STATE_DIR/prefix32; the cleanup run ends their
# wineservers and removes them. QMEL_WINE_ARCH=win64 runs a 32-bit program
# in the 64-bit prefix instead, as 64-bit Windows runs it. A program of any
# other machine is refused: Wine would print a hint and exit 0 without
# running it.
set -euo pipefail

state=$1
shift
mkdir -p "$state"

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

end_prefix() {  # end_prefix NAME
    local prefix
    prefix=$(cat "$state/$1" 2>/dev/null || true)
    if [ -n "$prefix" ] && [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
        WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
        rm -rf -- "$prefix"
    fi
    rm -f "$state/$1"
}

if [ "${1:-}" = --cleanup ]; then
    exec 9>"$state/lock"
    flock 9
    end_prefix prefix
    end_prefix prefix32
    exit 0
fi

program=$1
shift
# The PE header's machine field: 0x8664 is x86-64, 0x14c is i386.
offset=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$program" | tr -d ' ')
[ "$machine" = 014c ] && [ "${QMEL_WINE_ARCH:-}" = win64 ] && machine=8664
case $machine in
8664)
    loader=$(command -v wine64 || true)
    [ -n "$loader" ] || loader=/usr/lib/wine/wine64
    package=wine64 arch=win64 prefix_file=prefix
    ;;
014c)
    loader=/usr/lib/wine/wine package=wine32:i386 arch=win32 prefix_file=prefix32
    ;;
*)
    echo "wine-run.sh: $program is neither a 64-bit nor a 32-bit Windows program (machine $machine)" >&2
    exit 2
    ;;
esac
if [ ! -x "$loader" ]; then
    echo "wine-run.sh: $package is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
export WINELOADER=$loader WINEARCH=$arch

exec 9>"$state/lock"
flock 9
prefix=$(cat "$state/$prefix_file" 2>/dev/null || true)
if [ -z "$prefix" ] || [ ! -f "$prefix/system.reg" ]; then
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/qmel-wine.XXXXXX")
    WINEPREFIX=$prefix "$loader" wineboot --init >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    if [ ! -f "$prefix/system.reg" ]; then
        echo "wine-run.sh: could not make a $arch Wine prefix in $prefix" >&2
        rm -rf -- "$prefix"
        exit 2
    fi
    echo "$prefix" >"$state/$prefix_file"
fi
flock -u 9
exec 9>&-
export WINEPREFIX=$prefix
exec "$loader" "$program" "$@"
