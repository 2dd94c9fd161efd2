#!/usr/bin/env bash
# repeat-e2e-windows.sh [-n COUNT] [-b BUILD] [-l] [JOURNEY-REGEX]
# The Windows journeys' sibling of repeat-e2e.sh: runs the journeys of the
# Windows program under Wine COUNT times each (20 by default), round after
# round, in BUILD (build-windows, made by `make windows` first when needed;
# name a new directory for a fresh build), and prints how many runs of each
# failed. Each round is one ctest run of every journey, so that they share
# the Wine prefix that ctest makes for them, as in `make test`. With -l, a
# loop that compiles the Windows program from scratch in BUILD-load keeps one
# core busy meanwhile. A failed round's output is kept in BUILD/e2e-repeat/.
# For hunting flaky waits; CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

count=20 build=build-windows load=false
while getopts 'n:b:l' option; do
    case $option in
    n) count=$OPTARG ;;
    b) build=$OPTARG ;;
    l) load=true ;;
    *) echo "usage: $0 [-n COUNT] [-b BUILD] [-l] [JOURNEY-REGEX]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
pattern=${1:-.}

mkdir -p "$build"
echo "building $build (log in $build/repeat-e2e-make.log)"
make windows WINDOWS_BUILD="$build" WINDOWS32_BUILD="${build}32" >"$build/repeat-e2e-make.log" 2>&1 ||
    { tail -n 30 "$build/repeat-e2e-make.log" >&2; exit 1; }

mapfile -t journeys < <(cd "$build" && ctest -N -L '^e2e$' | sed -n 's/^ *Test *#[0-9]*: *//p' |
    grep '^win32_e2e_' | grep -E -- "$pattern")
[ ${#journeys[@]} -gt 0 ] || { echo "no journey matches '$pattern'" >&2; exit 2; }
selection="^($(IFS='|'; echo "${journeys[*]}"))\$"

load_group=
# shellcheck disable=SC2317  # run by the trap
stop_load() {
    if [ -n "$load_group" ]; then
        kill -TERM -- "-$load_group" 2>/dev/null || true
    fi
}
trap stop_load EXIT
if $load; then
    cmake -S . -B "$build-load" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
    # A process group of its own, so that it ends with every compiler it started.
    # shellcheck disable=SC2016  # expanded by the loop's own shell
    setsid bash -c 'while :; do CCACHE_DISABLE=1 cmake --build "$0" --clean-first -j 1; done' "$build-load" \
        >/dev/null 2>&1 &
    load_group=$!
    echo "load: compiling in $build-load, process group $load_group"
fi

logs=$build/e2e-repeat
mkdir -p "$logs"
declare -A failures
for journey in "${journeys[@]}"; do failures[$journey]=0; done
for ((round = 1; round <= count; round++)); do
    log=$logs/round.$round.log
    (cd "$build" && ctest --output-on-failure -R "$selection") >"$log" 2>&1 || true
    failed=false
    for journey in "${journeys[@]}"; do
        if ! grep -Eq "Test +#[0-9]+: $journey \.+ +Passed" "$log"; then
            failures[$journey]=$((failures[$journey] + 1))
            failed=true
            echo "round $round: $journey FAILED (see $log)"
        fi
    done
    $failed || rm -f "$log"
    echo "round $round of $count done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

status=0
for journey in "${journeys[@]}"; do
    echo "$journey: ${failures[$journey]} of $count runs failed"
    [ "${failures[$journey]}" -eq 0 ] || status=1
done
exit $status
