#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, for ctest:
#   wine-run.sh STATE_DIR [--cleanup | --runs-32-bit | --wine64 ARGS... | PROGRAM.exe ARGS...]
# A 64-bit program runs in a 64-bit Wine prefix, a 32-bit one in a 32-bit
# prefix of Debian's 32-bit Wine (wine32), as on 32-bit Windows. All runs of
# one test run share one fresh prefix of each kind in a temporary folder,
# made by the first run that needs it (under a lock) and named in
# STATE_DIR/prefix or STATE_DIR/prefix32; the cleanup run ends their
# wineservers and removes them. QMEL_WINE_ARCH=win64 runs a 32-bit program
# in the 64-bit prefix instead, as 64-bit Windows runs it. A program of any
# other machine is refused: Wine would print a hint and exit 0 without
# running it.
#
# Some machines run no 32-bit x86 code at all (a kernel or virtual machine
# without the 32-bit mode): 32-bit Wine cannot start there, so a 32-bit
# program exits 77, ctest's skip, saying so; --runs-32-bit asks beforehand
# (0 yes, 77 no). --wine64 ARGS runs the 64-bit loader itself in the 64-bit
# prefix (wineboot --end-session, say), which must have been made.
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

wine32=/usr/lib/wine/wine
wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || wine64=/usr/lib/wine/wine64

# The kernel refuses a 32-bit program with "Exec format error", which the
# shell reports as 126; any other failure is Wine's own and shows later.
runs_32_bit_code() {
    local status=0
    "$wine32" --version >/dev/null 2>&1 || status=$?
    [ "$status" -ne 126 ]
}
no_32_bit_code() {
    echo "wine-run.sh: SKIP: this machine runs no 32-bit x86 programs (its kernel refuses them), so 32-bit Wine cannot start here" >&2
    exit 77
}

if [ "${1:-}" = --runs-32-bit ]; then
    runs_32_bit_code || no_32_bit_code
    exit 0
fi

if [ "${1:-}" = --wine64 ]; then
    shift
    prefix=$(cat "$state/prefix")
    WINEPREFIX=$prefix WINELOADER=$wine64 WINEARCH=win64 exec "$wine64" "$@"
fi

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
# A 32-bit program needs the 32-bit loader in either prefix.
if [ "$machine" = 014c ] && [ -x "$wine32" ] && ! runs_32_bit_code; then
    no_32_bit_code
fi
[ "$machine" = 014c ] && [ "${QMEL_WINE_ARCH:-}" = win64 ] && machine=8664
case $machine in
8664)
    loader=$wine64 package=wine64 arch=win64 prefix_file=prefix
    ;;
014c)
    loader=$wine32 package=wine32:i386 arch=win32 prefix_file=prefix32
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
