#!/usr/bin/env bash
# One broadcast sent by several senders on a team database: corvane-cli send of the same entry
# on a throwaway PostgreSQL server to Postfix's smtp-sink on 127.0.0.1, by one sender and by
# three senders at once (wall time until the last one ends, best of ROUNDS), each member sent
# exactly once (checked against the record). Also the one-sender figure on the SQLite file
# beside it, for the cost of the shared database.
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

# run SENDERS DATABASE_ARGS...: wall seconds of SENDERS senders of the entry at once
run() {
    local senders="$1" start end i
    shift
    start=$(date +%s.%N)
    for ((i = 1; i <= senders; i++)); do
        "$cli" "$@" send Club Bench message.txt > "$work/sender$i.out" &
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
best() {   # the smallest of the numbers given
    printf '%s\n' "$@" | sort -g | head -n 1
}

one=(); three=(); lite=()
for ((r = 1; r <= rounds; r++)); do
    reset_pg; one+=("$(run 1 --home "$work/pg" --database "$url")"); check_pg
    reset_pg; three+=("$(run 3 --home "$work/pg" --database "$url")"); check_pg
    rm -rf "$work/sqlite-run"; cp -a "$work/sqlite" "$work/sqlite-run"
    lite+=("$(run 1 --home "$work/sqlite-run")")
done
b1=$(best "${one[@]}"); b3=$(best "${three[@]}"); bl=$(best "${lite[@]}")
echo "members: $members; PostgreSQL $("$PG_BIN/postgres" --version | awk '{ print $3 }'); smtp-sink on 127.0.0.1; best of $rounds"
printf "one sender,    SQLite file     %7.2f s  %6.0f members/s\n" "$bl" "$(echo "$members / $bl" | bc -l)"
printf "one sender,    PostgreSQL      %7.2f s  %6.0f members/s\n" "$b1" "$(echo "$members / $b1" | bc -l)"
printf "three senders, PostgreSQL      %7.2f s  %6.0f members/s  (%.2fx one sender)\n" \
    "$b3" "$(echo "$members / $b3" | bc -l)" "$(echo "$b1 / $b3" | bc -l)"
