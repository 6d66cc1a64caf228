#!/usr/bin/env bash
# Pictures of Corvane's main windows for the README: starts the real program under Xvfb on a
# demo database made with corvane-cli, opens each window through its menu and saves what it
# shows into docs/screenshots/ (one PNG per window). Running it again refreshes them.
# The first picture, first-start.png, is the main window of a new user, before any list exists.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (QT_SCALE_FACTOR=2 takes them at 200 %;
# SCREENSHOTS_OUT names another folder for them)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${SCREENSHOTS_OUT:-$root/docs/screenshots}"

if [ ! -x "$build/corvane" ] || [ ! -x "$build/corvane-cli" ]; then
    "$root/scripts/build.sh" "$build" Release -DCORVANE_BUILD_TESTS=OFF
fi

demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
export CORVANE_HOME="$demo/home" XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/run"
mkdir -p "$CORVANE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cli() { "$build/corvane-cli" "$@" >/dev/null; }

# A new user's first start: no list yet, the first steps in the main area.
cli init
mkdir -p "$out"
CORVANE_SCREENSHOTS="$demo/first" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1400x900x24" "$build/corvane"
cp "$demo/first/main-window-empty.png" "$out/first-start.png"

# The demo: two lists, a group with a list and a message, a delivery account.
cli list-create "Customers" --description "People who bought from the shop this year"
cli list-create "Newsletter" --description "Readers of the monthly newsletter"
cat >"$demo/customers.csv" <<'CSV'
email,first,last
ann.lee@example.com,Ann,Lee
bob.stone@example.com,Bob,Stone
carla.diaz@example.com,Carla,Diaz
dmitri.ivanov@example.com,Dmitri,Ivanov
eva.novak@example.com,Eva,Novak
farid.haddad@example.com,Farid,Haddad
CSV
cli import "Customers" "$demo/customers.csv" --format csv --header
printf '%s\n' ann.lee@example.com grace.kim@example.com henry.ward@example.com >"$demo/news.txt"
cli import "Newsletter" "$demo/news.txt" --format text
cat >"$demo/spring-sale.txt" <<'TXT'
Hello <<FirstName>>,

our spring sale starts on Monday: everything in the shop is 20 % off for a week.

See you soon!
TXT
cli group-create "Spring sale" --description "The spring sale announcement"
cli account-create "Shop" --from news@example.com --reply help@example.com \
    --server smtp.example.com --description "The shop's newsletter account"
cli suppress add carla.diaz@example.com --reason unsubscribed
cli suppress add farid.haddad@example.com --reason bounce
cli entry-add-list "Spring sale" "Customers"
cli entry-add-message "Spring sale" "Customers" "$demo/spring-sale.txt" --account "Shop" \
    --from-name "The Shop" --to "<<FirstName>> <<LastName>>" --subject "Our spring sale"

mkdir -p "$out"
CORVANE_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1400x900x24" "$build/corvane"
ls "$out"
