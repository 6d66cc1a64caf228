#!/usr/bin/env bash
# One broadcast sent on a team database against the same on the SQLite file, in the same run:
# corvane-cli send of the same entry to Postfix's smtp-sink on 127.0.0.1, on a throwaway
# PostgreSQL server by one sender and by three senders at once (wall time until the last one
# ends), each member sent exactly once (checked against the record), and by one sender on the
# SQLite file; then the entry sent again from the first member (send --again, over the records
# of the round before) by one sender on each database. Medians of ROUNDS interleaved rounds, and
# the ratios of PostgreSQL to SQLite.
# Usage: bench/delivery/shared.sh [MEMBERS]   (default 10000; ROUNDS=N, default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
members="${1:-10000}"
rounds="${ROUNDS:-3}"
build="${BUILD_DIR:-$root/build-bench}"
"$root/scripts/install-deps.sh" --bench > /dev/null
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --target corvane-cli > /dev/null
cli="$build/corvane-cli"
work="$(mktemp -d)"
sink_pid=""
source "$root/bench/support/postgres.sh"
cleanup() {
    if [ -n "$sink_pid" ]; then kill "$sink_pid" 2> /dev/null || true; fi
    stop_postgres
    rm -rf "$work"
}
trap cleanup EXIT
start_postgres || exit 0
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/sbin/smtp-sink -u nobody "127.0.0.1:$port" 1000 &
sink_pid=$!
sleep 0.5

python3 - "$work/members.csv" "$members" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(int(sys.argv[2])):
        f.write(f"member{i}@example.org,First{i},Last{i}\r\n")
PY
printf 'Dear <<FirstName>> <<LastName>>,\r\nThe club meets on Friday.\r\n' > "$work/message.txt"

# setup DATABASE_ARGS...: the list, group, account, options and entry of the benchmark
setup() {
    "$cli" "$@" init > /dev/null
    "$cli" "$@" list-create Bench > /dev/null
    "$cli" "$@" import Bench "$work/members.csv" --format csv > /dev/null
    "$cli" "$@" group-create Club > /dev/null
    "$cli" "$@" account-create Sink --from news@club.example --reply reply@club.example \
        --server 127.0.0.1 < /dev/null > /dev/null
    "$cli" "$@" options --port "$port" --timeout 30 --mode none > /dev/null
    "$cli" "$@" entry-add-list Club Bench > /dev/null
    "$cli" "$@" entry-add-message Club Bench "$work/message.txt" --account Sink \
        --from-name "Club News" --to "<<FirstName>> <<LastName>>" --subject "News" > /dev/null
}
psql -q -X "$PG_BASE/postgres" -c "CREATE DATABASE bench" > /dev/null
url="$PG_BASE/bench"
setup --home "$work/pg" --database "$url"
setup --home "$work/sqlite"

# run SENDERS DATABASE_ARGS... [-- SEND_OPTIONS...]: wall seconds of SENDERS senders of the
# entry at once
run() {
    local senders="$1" start end i
    shift
    local database=() options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do database+=("$1"); shift; done
    [ $# -gt 0 ] && shift && options=("$@")
    start=$(date +%s.%N)
    for ((i = 1; i <= senders; i++)); do
        "$cli" "${database[@]}" send Club Bench message.txt "${options[@]}" > "$work/sender$i.out" &
    done
    wait
    end=$(date +%s.%N)
    local sent=0
    for ((i = 1; i <= senders; i++)); do
        sent=$((sent + $(sed -n 's/^sent: //p' "$work/sender$i.out")))
    done
    [ "$sent" = "$members" ] || { echo "sent $sent of $members" >&2; exit 1; }
    echo "$end - $start" | bc -l
}
reset_pg() {
    psql -q -X "$url" -c "DELETE FROM sendlist" -c "UPDATE mainbroadgroup SET totalsent = ''" > /dev/null
}
check_pg() {
    local recorded
    recorded=$(psql -q -X -t -A "$url" -c "SELECT count(DISTINCT lower(emailadd)) || ' ' || count(*) FROM sendlist")
    [ "$recorded" = "$members $members" ] || { echo "recorded: $recorded" >&2; exit 1; }
}
median() {   # numbers...
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
rate() {   # seconds: members per second
    echo "$members / $1" | bc -l
}

one=(); three=(); lite=(); again=(); lite_again=()
for ((r = 1; r <= rounds; r++)); do
    reset_pg; one+=("$(run 1 --home "$work/pg" --database "$url")"); check_pg
    rm -rf "$work/sqlite-run"; cp -a "$work/sqlite" "$work/sqlite-run"
    lite+=("$(run 1 --home "$work/sqlite-run")")
    # Sent again from the first member over the records the round left.
    again+=("$(run 1 --home "$work/pg" --database "$url" -- --again)"); check_pg
    lite_again+=("$(run 1 --home "$work/sqlite-run" -- --again)")
    reset_pg; three+=("$(run 3 --home "$work/pg" --database "$url")"); check_pg
    printf "round %d: one sender: SQLite %.2f s, PostgreSQL %.2f s; sent again: SQLite %.2f s, PostgreSQL %.2f s; three senders, PostgreSQL %.2f s\n" \
        "$r" "${lite[-1]}" "${one[-1]}" "${lite_again[-1]}" "${again[-1]}" "${three[-1]}"
done
m1=$(median "${one[@]}"); m3=$(median "${three[@]}"); ml=$(median "${lite[@]}")
ma=$(median "${again[@]}"); mla=$(median "${lite_again[@]}")
echo "members: $members; PostgreSQL $("$PG_BIN/postgres" --version | awk '{ print $3 }'); smtp-sink on 127.0.0.1; medians of $rounds rounds"
printf "one sender,    SQLite file     %7.2f s  %6.0f members/s\n" "$ml" "$(rate "$ml")"
printf "one sender,    PostgreSQL      %7.2f s  %6.0f members/s  (%.2fx SQLite)\n" \
    "$m1" "$(rate "$m1")" "$(echo "$ml / $m1" | bc -l)"
printf "sent again,    SQLite file     %7.2f s  %6.0f members/s\n" "$mla" "$(rate "$mla")"
printf "sent again,    PostgreSQL      %7.2f s  %6.0f members/s  (%.2fx SQLite)\n" \
    "$ma" "$(rate "$ma")" "$(echo "$mla / $ma" | bc -l)"
printf "three senders, PostgreSQL      %7.2f s  %6.0f members/s  (%.2fx one sender)\n" \
    "$m3" "$(rate "$m3")" "$(echo "$m1 / $m3" | bc -l)"
