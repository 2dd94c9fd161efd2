#!/usr/bin/env bash
# repeat-e2e.sh [-n COUNT] [-b BUILD] [-l] [JOURNEY-REGEX]
# Runs the end-to-end journeys COUNT times each (20 by default), round after
# round, in the sanitizer build (build-asan, built first when needed), and
# prints how many runs of each failed. With -l, a loop that compiles the whole
# project from scratch in build-load keeps every core busy meanwhile. A
# failed run's output is kept in BUILD/e2e-repeat/. For hunting flaky waits;
# CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

count=20 build=build-asan load=false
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

# shellcheck source=scripts/sanitizer-env.sh
. scripts/sanitizer-env.sh
mkdir -p "$build"
echo "building $build (log in $build/repeat-e2e-make.log)"
make build BUILD="$build" CMAKE_FLAGS="-DQMEL_SANITIZE=ON -DQMEL_BUILD_BENCHMARKS=OFF" \
    >"$build/repeat-e2e-make.log" 2>&1 || { tail -n 30 "$build/repeat-e2e-make.log" >&2; exit 1; }

mapfile -t journeys < <(cd "$build" && ctest -N -L '^e2e$' | sed -n 's/^ *Test *#[0-9]*: *//p' | grep -E -- "$pattern")
[ ${#journeys[@]} -gt 0 ] || { echo "no journey matches '$pattern'" >&2; exit 2; }

load_group=
# shellcheck disable=SC2317  # run by the trap
stop_load() {
    if [ -n "$load_group" ]; then
        kill -TERM -- "-$load_group" 2>/dev/null || true
    fi
}
trap stop_load EXIT
if $load; then
    cmake -S . -B build-load -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMEL_BUILD_BENCHMARKS=OFF >/dev/null
    # A process group of its own, so that it ends with every compiler it started.
    # shellcheck disable=SC2016  # expanded by the loop's own shell
    setsid bash -c 'while :; do CCACHE_DISABLE=1 cmake --build build-load --clean-first -j "$(nproc)"; done' \
        >/dev/null 2>&1 &
    load_group=$!
    echo "load: compiling in build-load, process group $load_group"
fi

logs=$build/e2e-repeat
mkdir -p "$logs"
declare -A failures
for journey in "${journeys[@]}"; do failures[$journey]=0; done
for ((round = 1; round <= count; round++)); do
    for journey in "${journeys[@]}"; do
        log=$logs/$journey.$round.log
        if (cd "$build" && ctest --output-on-failure -R "^${journey}\$") >"$log" 2>&1; then
            rm -f "$log"
        else
            failures[$journey]=$((failures[$journey] + 1))
            echo "round $round: $journey FAILED (see $log)"
        fi
    done
    echo "round $round of $count done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

status=0
for journey in "${journeys[@]}"; do
    echo "$journey: ${failures[$journey]} of $count runs failed"
    [ "${failures[$journey]}" -eq 0 ] || status=1
done
exit $status
