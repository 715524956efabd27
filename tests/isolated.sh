#!/usr/bin/env bash
# isolated.sh <state-dir> <command> [args...]
# Runs a test with fresh, private HOME, XDG and TMPDIR folders, headless. Qt's
# system-scope settings follow XDG_CONFIG_DIRS, so they are private too.
set -euo pipefail
state=$1; shift
rm -rf "$state"
mkdir -p "$state/home" "$state/config" "$state/system-config" "$state/data" "$state/tmp" "$state/runtime"
chmod 700 "$state/runtime"
export HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_CONFIG_DIRS="$state/system-config" \
       XDG_DATA_HOME="$state/data" \
       XDG_RUNTIME_DIR="$state/runtime" TMPDIR="$state/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$@"
