#!/usr/bin/env bash
# stress-check.sh [options]
# Runs the whole suite of the sanitized build (as CI does) several times in a
# row while stress-ng keeps every CPU busy, and reports each run; a Release
# build configured with the tests runs its suite in each round too. A test that
# fails here while the code is right measures the machine, not the program.
# Not part of CI: run it by hand after changing tests or timing code.
#
#   -r RUNS       rounds (default 5)
#   -c WORKERS    stress-ng CPU workers (default 2 x nproc, 4 when pinned)
#   -j JOBS       ctest parallel jobs (default nproc, 2 when pinned)
#   -p            pin stress-ng and the tests to CPUs 0 and 1 (taskset)
#   -s DIR        sanitized build directory (default build-sanitized)
#   -b DIR        Release build directory (default build; skipped when it was
#                 configured without the tests)
#   -k DIR        keep the ctest logs in DIR (default: a temporary folder)
#
# ./test.sh makes the sanitized build; a Release suite needs
# cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVN_BUILD_TESTS=ON.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
workers=
jobs=
pinned=0
build=build
sanitized=build-sanitized
logs=
while getopts "r:c:j:pb:s:k:h" option; do
    case $option in
        r) runs=$OPTARG ;;
        c) workers=$OPTARG ;;
        j) jobs=$OPTARG ;;
        p) pinned=1 ;;
        b) build=$OPTARG ;;
        s) sanitized=$OPTARG ;;
        k) logs=$OPTARG ;;
        *) sed -n '2,19p' "$0"; exit 2 ;;
    esac
done

pin=()
if (( pinned )); then
    pin=(taskset -c 0,1)
    : "${workers:=4}" "${jobs:=2}"
else
    : "${workers:=$(( 2 * $(nproc) ))}" "${jobs:=$(nproc)}"
fi

[[ -f "$sanitized/CTestTestfile.cmake" ]] || { echo "no sanitized build in $sanitized"; exit 2; }
if ! grep -q add_test -r --include=CTestTestfile.cmake "$build" 2>/dev/null; then
    echo "no tests in $build: only the sanitized suite runs"
    build=
fi

if ! command -v stress-ng >/dev/null; then
    as_root=()
    (( $(id -u) == 0 )) || as_root=(sudo)
    "${as_root[@]}" apt-get install -y stress-ng >/dev/null
fi

if [[ -z "$logs" ]]; then
    logs=$(mktemp -d)
fi
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

export QT_QPA_PLATFORM=offscreen
"${pin[@]}" stress-ng --cpu "$workers" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true' EXIT
sleep 2
echo "stress-ng: $workers CPU workers$( (( pinned )) && echo " on CPUs 0,1"); ctest -j $jobs; logs in $logs"

# suite <name> <dir> [ctest options...]: one run, one summary line.
failed_runs=0
suite()
{
    local name=$1 dir=$2 log=$logs/$1-$round.log start status failures
    shift 2
    start=$(date +%s%N)
    set +e
    (cd "$dir" && "${pin[@]}" ctest -j "$jobs" --output-on-failure "$@") >"$log" 2>&1
    status=$?
    set -e
    local tenths=$(( ($(date +%s%N) - start) / 100000000 ))
    local seconds=$(( tenths / 10 )).$(( tenths % 10 ))
    if (( status == 0 )); then
        printf '%-10s run %d: pass  %6s s  %s\n' "$name" "$round" "$seconds" \
            "$(grep -Eo 'tests passed.*' "$log" | head -n 1 || true)"
    else
        failed_runs=$(( failed_runs + 1 ))
        failures=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -Eo '[[:alnum:]_]+ \((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception)[^)]*\)' |
            tr '\n' ' ')
        printf '%-10s run %d: FAIL  %6s s  %s\n' "$name" "$round" "$seconds" "${failures:-see $log}"
    fi
}

for (( round = 1; round <= runs; round++ )); do
    suite sanitized "$sanitized"
    [[ -z "$build" ]] || suite release "$build"
done
suites=1
[[ -z "$build" ]] || suites=2
echo "$failed_runs failed suite run(s) out of $(( runs * suites ));$(uptime)"
(( failed_runs == 0 ))
