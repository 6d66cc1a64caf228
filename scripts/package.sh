#!/usr/bin/env bash
# Builds the Debian package of Corvane: both programs, Quillet, the help pages, the licence,
# the desktop entry and the icon, with the runtime dependencies declared.
# Usage: scripts/package.sh [BUILD_DIR]   ->   BUILD_DIR/corvane_<version>_amd64.deb
# Install it with: apt install ./corvane_<version>_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCORVANE_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/corvane_*_amd64.deb
