#!/usr/bin/env bash
# Installs the Debian 12 packages Corvane needs to build, run and test.
# Only packages that are missing are installed; safe to run repeatedly.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev sqlite3
    libpq-dev postgresql-15
    libcurl4-openssl-dev libssl-dev
    libmicrohttpd-dev
    libsodium-dev
    libhunspell-dev hunspell-en-us
    libgtest-dev libgmock-dev
    python3 python3-aiosmtpd openssl
    dovecot-imapd dovecot-submissiond python3-oauthlib
    python3-dkim python3-nacl
    libunbound-dev python3-dnslib
    qt6-charts-dev libqt6opengl6-dev qt6-networkauth-dev qt6-webengine-dev
    qt6-svg-dev breeze-icon-theme
    xvfb xauth
    chromium
    ca-certificates ccache clang-format clang-tidy
    dpkg-dev debhelper lintian man-db appstream bash-completion
)

# Benchmarks also need Postfix's smtp-sink and smtp-source (installed as "No configuration"), and
# the profilers that say where their time goes (perf record/report, valgrind --tool=callgrind).
if [ "${1:-}" = "--bench" ]; then
    PACKAGES+=(postfix time bc linux-perf valgrind)
    echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections 2>/dev/null || true
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
