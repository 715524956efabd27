#!/usr/bin/env bash
# check-killed-test.sh test|runner|group <isolated.sh> <test program> <child name>...
# Runs the test through isolated.sh and, once every named child runs, kills
# outright either the test (as a crash, a sanitizer's abort or the
# out-of-memory killer would), isolated.sh itself (as ctest's time-out
# does), or isolated.sh's whole process group (as a cancelled CI job or
# `timeout -s KILL ctest` does). Fails when anything that names the test's
# private folder is still running a little later, or the folder is left.
set -euo pipefail
victim=$1 runner=$2 test=$3
shift 3
children=("$@")
name=$(basename "$test")

# Process ids whose environment names the folder.
processes_in() {
    local file
    for file in $(grep -lzF -- "=$1/" /proc/[0-9]*/environ 2>/dev/null); do
        file=${file#/proc/}
        echo "${file%/environ}"
    done
}

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
    local tenths=0
    until eval "$1"; do
        tenths=$((tenths + 1))
        [ $tenths -ge "$2" ] && return 1
        sleep 0.1
    done
}

log="${TMPDIR:-/tmp}/check-killed-test.$$.log"
trap 'rm -f "$log"' EXIT
# In a process group of its own, as ctest's is, so that killing that group
# spares this script.
setsid "$runner" "$name" "$test" >"$log" 2>&1 &
runner_pid=$!

test_pid=
wait_for 'test_pid=$(pgrep -P "$runner_pid" -x "${name:0:15}")' 600 || {
    echo "FAIL: $name did not start"
    cat "$log"
    exit 1
}
state=$(dirname "$(tr '\0' '\n' <"/proc/$test_pid/environ" | sed -n 's/^HOME=//p')")
running() {
    local pid child
    for child in "${children[@]}"; do
        for pid in $(pgrep -x "${child:0:15}"); do
            processes_in "$state" | grep -qx "$pid" && continue 2
        done
        return 1
    done
}
if ! wait_for running 1200; then
    echo "FAIL: the children (${children[*]}) of $name did not all start"
    kill -KILL "$test_pid" 2>/dev/null || true
    wait "$runner_pid" || true
    cat "$log"
    exit 1
fi

if [ "$victim" = runner ] || [ "$victim" = group ]; then
    if [ "$victim" = group ]; then
        kill -KILL -- "-$runner_pid"
    else
        kill -KILL "$runner_pid"
    fi
    wait "$runner_pid" || true
    echo "isolated.sh ($victim) killed while $name ran"
    # Nothing is left to end the test at once: allow for a guard's rounds.
    settle=100
else
    kill -KILL "$test_pid"
    status=0
    wait "$runner_pid" || status=$?
    echo "isolated.sh returned $status after $name was killed"
    # A killed process leaves /proc a moment after the signal.
    settle=30
fi

if ! wait_for '[ -z "$(processes_in "$state")" ]' $settle; then
    echo "FAIL: still running with the private folder $state of the killed test:"
    for pid in $(processes_in "$state"); do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    kill -KILL $(processes_in "$state") 2>/dev/null || true
    exit 1
fi
wait_for '[ ! -e "$state" ]' 30 || {
    echo "FAIL: the private folder $state is left"
    exit 1
}
echo "PASS: nothing of $name is left running"
