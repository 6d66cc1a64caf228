#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-test" Debug -DCORVANE_BUILD_TESTS=ON
cd "$root/build-test"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)" --timeout 300
