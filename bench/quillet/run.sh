#!/bin/sh
# Builds the Quillet benchmarks in release mode and prints FastCat's figures side by side with
# std::string on this machine (best of three runs each). Usage: bench/quillet/run.sh [COUNT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${QUILLET_BENCH_BUILD:-/tmp/quillet-bench-build}
count=${1:-10000000}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
bin="$build/bench_fastcat"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

best() { # mode -> "ms kib" of the fastest of three runs
    for i in 1 2 3; do "$bin" "$1" "$count" "$out/fastcat.out"; done \
        | sort -k2 -n | head -1 | awk '{print $2, $3}'
}

set -- $(best string);  str_ms=$1;  str_kib=$2
set -- $(best fastcat); cat_ms=$1;  cat_kib=$2
set -- $(best file);    file_ms=$1; file_kib=$2
size=$(stat -c %s "$out/fastcat.out")

echo "Appending $count ten-byte pieces (best of 3, release build)"
printf '%-28s %10s %14s %8s\n' "case" "time ms" "peak RSS KiB" "ratio"
printf '%-28s %10s %14s %8s\n' "std::string (reference)" "$str_ms" "$str_kib" "1.00"
printf '%-28s %10s %14s %8s\n' "FastCat, memory mode" "$cat_ms" "$cat_kib" \
    "$(awk -v a="$cat_ms" -v b="$str_ms" 'BEGIN{printf "%.2f", a/b}')"
printf '%-28s %10s %14s %8s\n' "FastCat, file mode" "$file_ms" "$file_kib" \
    "$(awk -v a="$file_ms" -v b="$str_ms" 'BEGIN{printf "%.2f", a/b}')"
echo "file mode wrote $size bytes; its peak memory against the reference:" \
    "$(awk -v a="$file_kib" -v b="$str_kib" 'BEGIN{printf "%.3f", a/b}')x"
