#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root (dpkg -x) and
# runs the unpacked corvane-cli. Usage: package_check.sh BUILD_DIR [CPACK]
set -euo pipefail
build="$1"
cpack="${2:-cpack}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
deb="$(ls "$scratch"/out/corvane_*_amd64.deb)"
echo "package: $(basename "$deb")"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for needed in libqt6widgets6 libsqlite3 libcurl libsodium libhunspell hunspell-en-us; do
    grep -q "$needed" <<<"$depends" || { echo "missing dependency $needed"; exit 1; }
done

dpkg -x "$deb" "$scratch/root"
for file in bin/corvane bin/corvane-cli share/applications/corvane.desktop \
    share/icons/hicolor/256x256/apps/corvane.png share/corvane/help/index.html \
    share/corvane/license/license.rtf; do
    found="$(find "$scratch/root" -path "*/$file" | head -1)"
    [ -n "$found" ] || { echo "missing $file"; exit 1; }
done
quillet="$(find "$scratch/root" -name 'libquillet.so.1' | head -1)"
[ -n "$quillet" ] || { echo "missing libquillet.so.1"; exit 1; }

cli="$(find "$scratch/root" -path '*/bin/corvane-cli' | head -1)"
version="$(CORVANE_HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    LD_LIBRARY_PATH="$(dirname "$quillet")" "$cli" version)"
echo "corvane-cli version: $version"
[ -n "$version" ]
