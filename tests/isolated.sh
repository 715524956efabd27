#!/usr/bin/env bash
# isolated.sh <name> <command> [args...]
# Runs a test with fresh, private HOME, XDG and TMPDIR folders, headless. Qt's
# system-scope settings follow XDG_CONFIG_DIRS, so they are private too.
# The folders lie in a short folder of their own under /tmp, whatever the
# depth of the checkout or build tree: socket names (instance locks, the
# simulated board's control socket) must fit in 107 bytes. Only the last
# part of <name> is used; the folder goes when the test ends.
#
# Every process the test starts ends with it, however the test ends (a
# crash, a sanitizer's abort, a kill, ctest's time-out, the whole process
# group of ctest killed): the test runs in a session of its own and is
# killed when this script ends (a parent-death signal); a guard outside the
# script's process group and session then ends the test's session and every
# process left whose environment names the private folder (one that left the
# session, or was re-parented to init), and removes the folder.
set -euo pipefail
test_pid=

# Processes other than this script whose environment names the private
# folder. This script's own environment is the one it was started with, so
# it is never among them, and neither is the guard's.
processes_of_test() {
    local file
    for file in $(grep -lzF -- "=$state/" /proc/[0-9]*/environ 2>/dev/null); do
        file=${file#/proc/}
        echo "${file%/environ}"
    done
}

end_test_processes() {
    local pids round=0
    [ -n "$test_pid" ] && kill -TERM -- "-$test_pid" 2>/dev/null || true
    pids=$(processes_of_test)
    # A moment to end cleanly (Xvfb removes its lock file), then for good.
    while [ -n "$pids" ] && [ $round -lt 10 ]; do
        kill -TERM $pids 2>/dev/null || true
        sleep 0.2
        pids=$(processes_of_test)
        round=$((round + 1))
    done
    [ -n "$test_pid" ] && kill -KILL -- "-$test_pid" 2>/dev/null || true
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
    return 0
}

# The guard: isolated.sh --guard <runner pid> <private folder>. It waits for
# the runner to end, however it ends, then ends what the test left.
if [ "${1:-}" = --guard ]; then
    runner=$2 state=$3
    trap '' HUP INT TERM
    while kill -0 "$runner" 2>/dev/null; do sleep 1; done
    test_pid=$(cat "$state/test.pid" 2>/dev/null || true)
    end_test_processes
    rm -rf "$state"
    exit 0
fi

name=$(basename "$1"); shift
state=$(mktemp -d "/tmp/vn-${name:0:24}.XXXXXX")

clean_up() {
    end_test_processes
    rm -rf "$state"
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$state/home" "$state/config" "$state/system-config" "$state/data" "$state/tmp" "$state/runtime"
chmod 700 "$state" "$state/runtime"

# The guard outlives this script when it is killed outright (SIGKILL leaves
# no trap to run), together with its process group (ctest's, when a whole
# run is cancelled): it leaves this script's group and session, and is not
# this script's child. Its output goes nowhere, so that nobody waits for it
# to close the test's output.
( setsid "${BASH_SOURCE[0]}" --guard "$$" "$state" </dev/null >/dev/null 2>&1 & )

export HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_CONFIG_DIRS="$state/system-config" \
       XDG_DATA_HOME="$state/data" \
       XDG_RUNTIME_DIR="$state/runtime" TMPDIR="$state/tmp" VELTRANOVA_LOCK_DIR="$state/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
setsid setpriv --pdeathsig KILL -- "$@" &
test_pid=$!
echo "$test_pid" >"$state/test.pid"
status=0
wait "$test_pid" || status=$?
exit "$status"
