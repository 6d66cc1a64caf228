#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything with the tests under the
# address and undefined-behaviour sanitizers and runs every test through CTest.
# clang-tidy checks every source with that build's compile commands.
# One build and one run: every test runs under the sanitizers, so a memory fault or undefined
# behaviour fails the test that caused it. Compiler warnings (with -Wshadow) are errors here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

# Object files do not depend on where the clone is: another clone of the same sources reuses them.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen

san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
"$root/scripts/build.sh" "$root/build-asan" Debug -DCORVANE_BUILD_TESTS=ON -DCORVANE_WARNINGS_AS_ERRORS=ON \
    "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"

# clang-tidy's checks (.clang-tidy) over every source, with the compile commands of that build.
"$root/scripts/tidy.sh" "$root/build-asan"

export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build-asan"
ctest --output-on-failure -j"$(nproc)" --timeout 1500
