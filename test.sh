#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"

# The program as ./run.sh builds it (gcc, optimised), with its tools and
# timing harnesses: it must build cleanly, and the harnesses are run by hand.
echo "== Release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$jobs"

# One clang build with AddressSanitizer and UBSan runs every test (unit,
# end-to-end against the simulated board, 3D view) and holds the libFuzzer
# targets. Leak reports name what to suppress; tests/lsan.supp holds only
# Qt's plugins and the system libraries they load.
sanitized=build-sanitized
echo "== Sanitized build (clang, AddressSanitizer and UBSan)"
CC=clang CXX=clang++ cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVN_FUZZ=ON -DVN_SANITIZE=ON -DVN_GUI_FREE_ONLY=OFF -DVN_BUILD_TESTS=ON >/dev/null
cmake --build "$sanitized" -j "$jobs"

echo "== Tests under the sanitizers"
status=0
tests_failed=0
(cd "$sanitized" && ctest -j "$jobs" --output-on-failure) || tests_failed=1

echo "== Fuzzers"
tests/run-fuzzers.sh 60 "$sanitized" || status=1

# A failing test's output can be long (Qt's warnings); its verdict lines are
# repeated last so they are at hand at the end of the log.
if [ $tests_failed -ne 0 ]; then
    status=1
    echo "== Failed tests"
    log="$sanitized/Testing/Temporary/LastTest.log"
    cat "$sanitized/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
    awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
         /^(FAIL!|   Loc:|QFATAL)|ERROR: (Address|Leak)Sanitizer|runtime error:|^Test (Failed|Timeout)/ {
             print test ": " $0 }' "$log" 2>/dev/null | head -200 || true
fi

exit $status
