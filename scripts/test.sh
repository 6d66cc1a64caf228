#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything with the tests and runs
# every test through CTest: once in a debug build, once more with the address and
# undefined-behaviour sanitizers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

export QT_QPA_PLATFORM=offscreen
run_suite() {
    (cd "$1" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
}

"$root/scripts/build.sh" "$root/build-test" Debug -DCORVANE_BUILD_TESTS=ON
run_suite "$root/build-test"

san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
"$root/scripts/build.sh" "$root/build-asan" Debug -DCORVANE_BUILD_TESTS=ON \
    "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan"
