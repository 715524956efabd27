#!/usr/bin/env bash
# Installs what is missing, builds incrementally the application and the
# superAdmin password tool (build/bin/vn_set_admin_password), and starts the
# application.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVN_BUILD_TESTS=OFF >/dev/null
cmake --build build --target veltranova vn_set_admin_password
cd build/bin
exec ./veltranova "$@"
