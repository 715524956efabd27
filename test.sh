#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"

echo "== Build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_BUILD_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

# One clang build serves both the whole suite under AddressSanitizer and UBSan
# and the libFuzzer targets (the fuzzers' coverage instrumentation of the
# GUI-free libraries links into the ordinary programs too). It compiles, at
# low priority, while the tests above run: most of their time is spent
# waiting on timers and the simulated board.
sanitized=build-sanitized
sanitized_log=$(mktemp)
(
    CC=clang CXX=clang++ cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DVN_FUZZ=ON -DVN_SANITIZE=ON >/dev/null &&
        nice -n 15 cmake --build "$sanitized" -j "$jobs"
) >"$sanitized_log" 2>&1 &
sanitized_build=$!

echo "== Tests"
status=0
(cd build && ctest -j "$jobs" --output-on-failure) || status=1

echo "== The whole suite under AddressSanitizer and UBSan (clang), then the fuzzers"
if ! wait "$sanitized_build"; then
    tail -n 60 "$sanitized_log"
    rm -f "$sanitized_log"
    exit 1
fi
rm -f "$sanitized_log"
# Leak reports name what to suppress; tests/lsan.supp holds Qt's own plugins only.
(cd "$sanitized" && ctest -j "$jobs" --output-on-failure) || status=1
tests/run-fuzzers.sh 60 "$sanitized" || status=1

exit $status
