#!/usr/bin/env bash
# Checks the manual pages against the programs: every command and every option of corvane-cli's
# usage text is described in corvane-cli.1, and both pages render without a warning from groff
# (as lintian checks them). Usage: manpage_check.sh CORVANE_CLI MAN_DIR
set -euo pipefail
cli="$1"
mandir="$2"
failures=0

# The usage goes to standard error, with exit status 2.
status=0
usage="$("$cli" 2>&1 >/dev/null)" || status=$?
[ "$status" -eq 2 ] || { echo "corvane-cli without arguments exited with $status, not 2"; exit 1; }

# The page as text: font changes removed, \- as -.
page="$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\(em/-/g' "$mandir/corvane-cli.1")"

# Commands are the first word of each usage entry and of each alternative after " | " (suppress
# add, suppress remove...); each must head an entry of the page.
commands="$(sed -n 's/^  //p' <<<"$usage" | sed 's/ | /\n/g' |
    awk '$1 ~ /^[a-z]/ { if ($2 ~ /^[a-z]/) print $1 " " $2; else print $1 }' | sort -u)"
[ "$(wc -l <<<"$commands")" -ge 20 ] || { echo "too few commands read from the usage"; exit 1; }
while IFS= read -r command; do
    if ! grep -q -E "^(\.[A-Z]+ +\"?)?${command}( |\"|$)" <<<"$page"; then
        echo "corvane-cli.1 has no entry for the command: $command"
        failures=$((failures + 1))
    fi
done <<<"$commands"

# Options, with the choices they offer (--format text|csv): each appears in the page.
options="$(grep -o -E -- '--[a-z][a-z-]*( [a-z][a-z+]*(\|[a-z+]+)+)?' <<<"$usage" | sort -u)"
while IFS= read -r option; do
    name="${option%% *}"
    if ! grep -q -E -- "${name}([^a-z-]|$)" <<<"$page"; then
        echo "corvane-cli.1 does not describe the option: $name"
        failures=$((failures + 1))
    fi
    if [ "$option" != "$name" ]; then
        for choice in $(tr '|' ' ' <<<"${option#* }"); do
            if ! grep -q -F -- "$choice" <<<"$page"; then
                echo "corvane-cli.1 does not name the choice $choice of $name"
                failures=$((failures + 1))
            fi
        done
    fi
done <<<"$options"

# Both pages render cleanly, each with a NAME line that whatis can read.
for page_file in "$mandir/corvane.1" "$mandir/corvane-cli.1"; do
    name="$(basename "$page_file" .1)"
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page_file" 2>&1 >/dev/null)"
    if [ -n "$warnings" ]; then
        echo "$name.1 renders with warnings:"
        echo "$warnings"
        failures=$((failures + 1))
    fi
    if ! grep -A1 '^\.SH NAME' "$page_file" | sed 's/\\-/-/g' | grep -q "^$name - [a-z]"; then
        echo "$name.1 has no NAME line of the form '$name \\- summary'"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: $(wc -l <<<"$commands") commands, $(wc -l <<<"$options") options described"
