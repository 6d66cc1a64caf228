#!/usr/bin/env bash
# Builds the Debian packages of Corvane the way Debian builds them (debian/, debhelper,
# dpkg-buildpackage -b): corvane (both programs, help pages, licence, desktop entry, icon,
# manual pages, AppStream metadata, bash completion), libquillet1 and libquillet-dev; then
# checks them with lintian, which must report no error and no warning.
# Usage: scripts/package.sh [BUILD_DIR]   ->   BUILD_DIR/corvane_<version>_amd64.deb and the others
# Install it with: apt install ./BUILD_DIR/corvane_*_amd64.deb ./BUILD_DIR/libquillet1_*_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"

"$root/scripts/install-deps.sh"

# dpkg-buildpackage builds in a source tree and writes the packages beside it. The tree is a
# fresh copy of the sources each time, but its build folder (obj-*) is kept: a second run
# compiles only what changed.
version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
tree="$build/corvane-$version"
mkdir -p "$tree"
find "$tree" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -C "$tree" -xf -
rm -f "$build"/*.deb "$build"/*.ddeb "$build"/*.changes "$build"/*.buildinfo

# debhelper gives the build a home folder of its own; the compiler cache stays the user's.
CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || true)}"
[ -n "$CCACHE_DIR" ] && export CCACHE_DIR
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
(cd "$tree" && dpkg-buildpackage -b -us -uc --no-pre-clean)

changes="$(ls "$build"/corvane_"${version}"_*.changes)"
lintian --fail-on error,warning --display-info "$changes"
ls "$build"/*.deb
