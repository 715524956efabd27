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

# One clang build serves both the GUI-free libraries' tests under
# AddressSanitizer and UBSan and the libFuzzer targets. It compiles, at low
# priority, while the tests above run: most of their time is spent waiting on
# timers and the simulated board. (Without VN_GUI_FREE_ONLY the same
# configuration builds the whole program sanitized, too long for CI on two
# cores.)
sanitized=build-sanitized
sanitized_log=$(mktemp)
(
    CC=clang CXX=clang++ cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DVN_FUZZ=ON -DVN_SANITIZE=ON -DVN_GUI_FREE_ONLY=ON >/dev/null &&
        nice -n 15 cmake --build "$sanitized" -j "$jobs"
) >"$sanitized_log" 2>&1 &
sanitized_build=$!

echo "== Tests"
status=0
(cd build && ctest -j "$jobs" --output-on-failure) || status=1

echo "== GUI-free libraries under AddressSanitizer and UBSan (clang), then the fuzzers"
if ! wait "$sanitized_build"; then
    tail -n 60 "$sanitized_log"
    rm -f "$sanitized_log"
    exit 1
fi
rm -f "$sanitized_log"
# Leak reports name what to suppress; tests/lsan.supp holds Qt's own plugins only.
(cd "$sanitized" && ctest -j "$jobs" -L unit --output-on-failure) || status=1
tests/run-fuzzers.sh 60 "$sanitized" || status=1

exit $status
