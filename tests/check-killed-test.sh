#!/usr/bin/env bash
# check-killed-test.sh test|runner|group <wait scale> <isolated.sh> <test program> <child name>...
# Runs the test through isolated.sh and, once every named child has been
# seen running, kills outright either the test (as a crash, a sanitizer's
# abort or the out-of-memory killer would), isolated.sh itself (as ctest's
# time-out does), or isolated.sh's whole process group (as a cancelled CI
# job or `timeout -s KILL ctest` does). Fails when anything that names the
# test's private folder is still running a little later, or the folder is
# left.
#
# Waits are bounded by elapsed time, times the wait scale of the build (as
# the tests' own waits are), never by a count of rounds: on a busy machine a
# round takes longer. Each round scans the processes once.
set -euo pipefail
victim=$1 scale=$2 runner=$3 test=$4
shift 4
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

# Waits up to $2 seconds (times the scale) for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2 * scale))
    until eval "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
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
wait_for 'test_pid=$(pgrep -P "$runner_pid" -x "${name:0:15}")' 30 || {
    echo "FAIL: $name did not start"
    cat "$log"
    exit 1
}
state=$(dirname "$(tr '\0' '\n' <"/proc/$test_pid/environ" | sed -n 's/^HOME=//p')")

# Each child counts once it has been seen in the test's session (isolated.sh
# starts the test as a session leader): a short one (a client run now and
# then) need not run at the same moment as the others. The session's
# members come from one scan of the process table per round, which reads no
# process's memory (reading environments stalls while a sanitized program
# maps its shadow memory).
declare -A seen=()
all_seen() {
    local pid command child
    while read -r pid command; do
        for child in "${children[@]}"; do
            [ "$command" = "${child:0:15}" ] && seen[$child]=1
        done
    done < <(pgrep -l -s "$test_pid" || true)
    [ "${#seen[@]}" -eq "${#children[@]}" ]
}
if ! wait_for all_seen 60; then
    echo "FAIL: the children (${children[*]}) of $name did not all start; seen: ${!seen[*]}"
    kill -KILL "$test_pid" 2>/dev/null || true
    wait "$runner_pid" || true
    cat "$log"
    exit 1
fi
if ! kill -0 "$test_pid" 2>/dev/null; then
    echo "FAIL: $name ended before it could be killed"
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
    # Nothing is left to end the test at once: allow for the guard's rounds.
    settle=20
else
    kill -KILL "$test_pid"
    status=0
    wait "$runner_pid" || status=$?
    echo "isolated.sh returned $status after $name was killed"
    # A killed process leaves /proc a moment after the signal.
    settle=10
fi

if ! wait_for '[ -z "$(processes_in "$state")" ]' $settle; then
    echo "FAIL: still running with the private folder $state of the killed test:"
    for pid in $(processes_in "$state"); do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    kill -KILL $(processes_in "$state") 2>/dev/null || true
    exit 1
fi
wait_for '[ ! -e "$state" ]' 10 || {
    echo "FAIL: the private folder $state is left"
    exit 1
}
echo "PASS: nothing of $name is left running"
