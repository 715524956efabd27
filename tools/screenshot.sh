#!/bin/sh
# screenshot.sh <build-dir> <output.png> [vn_screenshot options]
# Starts the main window on a virtual X display (xvfb-run) with fresh,
# private settings and saves a picture of the screen. Options: --theme
# dark|light, --tab <name>, --delay <ms>, --language <code>, and the others
# vn_screenshot --help lists. SCREEN sets the display's size (WxHxdepth).
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <build-dir> <output.png> [options]" >&2; exit 2; }
build=$(cd "$1" && pwd)
output=$(realpath -m "$2")
shift 2

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/home" "$state/config" "$state/data" "$state/tmp" "$state/runtime"
chmod 700 "$state/runtime"

env -u QT_QPA_PLATFORM HOME="$state/home" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
    XDG_RUNTIME_DIR="$state/runtime" TMPDIR="$state/tmp" \
    xvfb-run -a -s "-screen 0 ${SCREEN:-1920x1200x24}" "$build/bin/vn_screenshot" "$output" "$@"
