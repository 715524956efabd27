#!/usr/bin/env bash
# run-fuzzers.sh [total-seconds] [build-dir]
# Builds the program, its tests and the libFuzzer targets with clang under
# ASan/UBSan (unless already built), then runs each fuzzer
# over a copy of its corpus for an equal share of the time budget. Fails on
# any crash, hang or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${1:-60}
build=${2:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVN_FUZZ=ON -DVN_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

list="$build/fuzzers.list"
[[ -s "$list" ]] || { echo "no fuzzers"; exit 0; }
count=$(wc -l < "$list")
share=$(( budget / count )); (( share > 0 )) || share=1
while read -r name corpus; do
    work=$(mktemp -d)
    [[ -d "$corpus" ]] && cp -r "$corpus"/. "$work"/
    echo "-- $name for ${share}s"
    set +e
    # -timeout catches a hang, not a slow input: the largest inputs take over a
    # second under ASan on an idle machine, several times that on a loaded one.
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzzers/$name" -max_total_time="$share" -timeout=120 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" > "$work.log" 2>&1
    status=$?
    set -e
    tail -n 3 "$work.log"
    rm -rf "$work" "$work.log"
    (( status == 0 )) || { echo "$name failed"; exit 1; }
done < "$list"
