#!/usr/bin/env bash
# isolated.sh <name> <command> [args...]
# Runs a test with fresh, private HOME, XDG and TMPDIR folders, headless. Qt's
# system-scope settings follow XDG_CONFIG_DIRS, so they are private too.
# The folders lie in a short folder of their own under /tmp, whatever the
# depth of the checkout or build tree: socket names (instance locks, the
# simulated board's control socket) must fit in 107 bytes. Only the last
# part of <name> is used; the folder goes when the test ends.
set -euo pipefail
name=$(basename "$1"); shift
state=$(mktemp -d "/tmp/vn-${name:0:24}.XXXXXX")
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/home" "$state/config" "$state/system-config" "$state/data" "$state/tmp" "$state/runtime"
chmod 700 "$state" "$state/runtime"
export HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_CONFIG_DIRS="$state/system-config" \
       XDG_DATA_HOME="$state/data" \
       XDG_RUNTIME_DIR="$state/runtime" TMPDIR="$state/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$@"
