#!/usr/bin/env bash
# Checks that docs/ARCHITECTURE.md lists every window: each class named frm... declared in a
# header of a ui folder has a row of the window table. Usage: architecture_check.sh SOURCE_DIR
set -euo pipefail
root="$1"
doc="$root/docs/ARCHITECTURE.md"
failures=0
windows="$(grep -h -o -E '^class (frm[A-Za-z0-9_]+)[^;]*$' "$root"/*/ui/*.h | awk '{ print $2 }' | sort -u)"
[ "$(wc -l <<<"$windows")" -ge 30 ] || { echo "too few windows found under $root/*/ui"; exit 1; }
while IFS= read -r window; do
    if ! grep -q -F "| \`$window\` |" "$doc"; then
        echo "docs/ARCHITECTURE.md has no row for the window: $window"
        failures=$((failures + 1))
    fi
done <<<"$windows"
exit $((failures > 0))
