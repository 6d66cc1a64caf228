#!/usr/bin/env bash
# Pictures of the windows a new user meets on the way to a first broadcast (the broadcast
# manager, the account wizard's server page, the header window, the message picker and a message
# box), at 100 % and 200 %, from the window test that draws them. They go into OUT_DIR as
# NAME-100.png and NAME-200.png (SUFFIX, when given, is added: NAME-SUFFIX-100.png).
# Usage: scripts/window-pictures.sh BUILD_DIR OUT_DIR [SUFFIX]   (a build with tests)
set -euo pipefail
build="$1"
out="$2"
suffix="${3:+-$3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for scale in 1 2; do
    CORVANE_PICTURES="$work/$scale" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
        xvfb-run -a -s "-screen 0 1600x1000x24" \
        "$build/tests/test_broadcast_ui" --gtest_filter='WindowPictures.*' >/dev/null
    for picture in "$work/$scale"/*.png; do
        name="$(basename "$picture" .png)"
        cp "$picture" "$out/$name$suffix-$((scale * 100)).png"
    done
done
ls "$out"
