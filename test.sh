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

echo "== Tests"
status=0
(cd build && ctest -j "$jobs" --output-on-failure) || status=1

echo "== GUI-free libraries under AddressSanitizer and UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=ON -DVN_GUI_FREE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j "$jobs" -L unit --output-on-failure) || status=1

echo "== Fuzzers (bounded)"
tests/run-fuzzers.sh 60 || status=1

exit $status
