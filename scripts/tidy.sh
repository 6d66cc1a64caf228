#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the program's sources, with the compile
# commands of a build folder. Usage: scripts/tidy.sh BUILD_DIR [FILE...]; without files, every
# source of the program and its tests. Fails on any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
folders="core|datastore|shell|lists|transfer|messages|broadcast|compose|transport|run|preflight|returns|web|reports|cli|quillet|tests"
if [ $# -gt 0 ]; then
    pattern="$(printf '%s|' "$@")"
    pattern="(${pattern%|})"
else
    pattern="$root/($folders)/(?!layers/)" # the layer probes fail to compile on purpose
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$pattern" >"$log" 2>&1 ||
    grep -qE "(error|warning): .*\[[a-z]+-" "$log"; then
    grep -E -A3 "(error|warning): " "$log" | grep -v "warnings generated" >&2 || cat "$log" >&2
    echo "clang-tidy found the faults above." >&2
    exit 1
fi
echo "clang-tidy: no findings."
