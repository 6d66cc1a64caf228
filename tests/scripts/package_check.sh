#!/usr/bin/env bash
# Builds the Debian packages from debian/ with dpkg-buildpackage over a tree the test run has
# already built (debian/rules installs from CORVANE_PREBUILT_DIR instead of building again),
# checks what each package holds and declares, unpacks them into a scratch root (dpkg -x) and
# runs the unpacked corvane-cli. Usage: package_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source="$1"
build="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# dpkg-buildpackage writes the packages beside the tree it builds in: a scratch tree with debian/.
mkdir "$scratch/corvane"
cp -r "$source/debian" "$scratch/corvane/"
(cd "$scratch/corvane" &&
    CORVANE_PREBUILT_DIR="$build" DEB_BUILD_OPTIONS="nocheck nostrip noddebs" \
        dpkg-buildpackage -b -us -uc) >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; exit 1; }

version="$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
failures=0
fail()
{
    echo "$*"
    failures=$((failures + 1))
}

for package in corvane libquillet1 libquillet-dev; do
    deb="$scratch/${package}_${version}_${arch}.deb"
    [ -f "$deb" ] || { echo "missing package $package"; ls "$scratch"; exit 1; }
    dpkg -x "$deb" "$scratch/root"
    dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$scratch/$package.files"
    echo "package: $(basename "$deb")"
done

# What each package holds, and what it must not (the development link of the library belongs
# to the -dev package only).
contains()
{
    local package="$1"
    shift
    for file in "$@"; do
        grep -q -x -F "$file" "$scratch/$package.files" || fail "$package lacks $file"
    done
}
contains corvane usr/bin/corvane usr/bin/corvane-cli usr/share/applications/corvane.desktop \
    usr/share/icons/hicolor/256x256/apps/corvane.png usr/share/corvane/help/index.html \
    usr/share/corvane/license/license.rtf usr/share/man/man1/corvane.1.gz \
    usr/share/man/man1/corvane-cli.1.gz usr/share/bash-completion/completions/corvane-cli \
    usr/share/metainfo/example.corvane.corvane.metainfo.xml usr/share/doc/corvane/copyright \
    usr/share/doc/corvane/changelog.gz usr/lib/systemd/user/corvane-due.service \
    usr/lib/systemd/user/corvane-due.timer
contains libquillet1 "usr/lib/$multiarch/libquillet.so.1" usr/share/doc/libquillet1/copyright
contains libquillet-dev "usr/lib/$multiarch/libquillet.so" usr/include/quillet/Text.h \
    "usr/lib/$multiarch/pkgconfig/quillet.pc"
grep -E 'libquillet\.so$|/include/' "$scratch/corvane.files" "$scratch/libquillet1.files" &&
    fail "development files outside libquillet-dev"

# The library is registered the Debian way: its shlibs, the ldconfig trigger, no ldconfig run
# by hand.
library="$scratch/libquillet1_${version}_${arch}.deb"
dpkg-deb -I "$library" shlibs | grep -q "^libquillet 1 libquillet1 (>= " ||
    fail "libquillet1 declares no shlibs"
dpkg-deb -I "$library" triggers | grep -q "activate-noawait ldconfig" ||
    fail "libquillet1 has no ldconfig trigger"
for deb in "$scratch"/*.deb; do
    for script in preinst postinst prerm postrm; do
        if dpkg-deb -I "$deb" "$script" 2>/dev/null | grep -q ldconfig; then
            fail "$(basename "$deb") runs ldconfig in $script"
        fi
    done
done

# The timer that sends scheduled entries is installed disabled: the package enables it again
# only where its user had (debhelper's "debian-installed" guard), never on a first installation.
postinst="$(dpkg-deb -I "$scratch/corvane_${version}_${arch}.deb" postinst 2>/dev/null || true)"
if grep -q "enable 'corvane-due.timer'" <<<"$postinst" &&
    ! grep -q "debian-installed 'corvane-due.timer'" <<<"$postinst"; then
    fail "corvane enables corvane-due.timer on installation"
fi

depends="$(dpkg-deb -f "$scratch/corvane_${version}_${arch}.deb" Depends)"
echo "depends: $depends"
for needed in libquillet1 libqt6widgets6 libsqlite3 libcurl libsodium libhunspell hunspell-en-us \
    qt6-qpa-plugins libqt6svg6; do
    grep -q "$needed" <<<"$depends" || fail "missing dependency $needed"
done

# The unpacked program runs, and knows the version the package carries.
cli="$scratch/root/usr/bin/corvane-cli"
cli_version="$(CORVANE_HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    LD_LIBRARY_PATH="$scratch/root/usr/lib/$multiarch" "$cli" version)"
echo "corvane-cli version: $cli_version"
[ "$cli_version" = "$version" ] ||
    fail "corvane-cli says version '$cli_version', the package '$version'"

[ "$failures" -eq 0 ]
