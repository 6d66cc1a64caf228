#!/usr/bin/env bash
# Completes command lines of corvane-cli with its bash completion, as bash-completion does when
# Tab is pressed, and compares the offers with what the program's usage allows.
# Usage: completion_check.sh CORVANE_CLI COMPLETION_SCRIPT
set -uo pipefail
cli="$1"
script="$2"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is missing"; exit 1; }
# shellcheck disable=SC1090
source "$script"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lists"
touch "$scratch/members.csv" "$scratch/message.html"
cd "$scratch" || exit 1

# Offers for the command line given word by word (the last word is the one being completed).
offers()
{
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _corvane_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
expect()
{
    local want="$1"
    shift
    local got
    got="$(offers "$@")"
    if [ "$got" != "$want" ]; then
        echo "corvane-cli $*<Tab>: offered '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

# command line (words)                              offers
expect "list-create list-delete lists"              li
expect "validate"                                   --home "$scratch" val
expect "--database --home"                          --
expect "lists"                                      --home li
expect "--again --lease --no-wait"                  send Group List message.html --
expect "--listen --max-per-client"                  serve --
expect "csv text"                                   import Customers members.csv --format ''
expect "blocks blocks+delay"                        options --mode blo
expect "google microsoft"                           account-create club --oauth ''
expect "--device"                                   account-signin club --d
expect "gmail"                                      account-plan Club --preset gm
expect ""                                           account-plan Club --warmup ''
expect "--per-day --per-domain-minute --per-hour --per-minute" account-plan Club --per
expect "add import list remove"                     suppress ''
expect "--reason"                                   suppress add a@example.org --r
expect "bounce"                                     suppress add a@example.org --reason bo
expect "members.csv"                                import Customers mem
expect "members.csv"                                suppress import mem
expect ""                                           suppress add mem
expect "message.html"                               entry-add-message Group List mes
expect "message.html"                               entry-add-message Group List m.html --attach mes
expect ""                                           list-create --description ''
expect ""                                           no-such-command ''

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: every case offered what the usage allows"
