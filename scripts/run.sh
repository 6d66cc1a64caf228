#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Corvane.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-release" Release -DCORVANE_BUILD_TESTS=OFF
exec "$root/build-release/corvane" "$@"
