#!/usr/bin/env bash
# Import and export of 1,000,000 members against the sqlite3 shell, on copies of the same
# fresh database, in one run on this machine (elapsed seconds and peak memory of each process,
# best of three runs each: the disk of a shared machine is noisy):
#  1. CSV import into an empty list  vs  ".import" into a table + one INSERT ... SELECT;
#  2. text import of the same file    vs  the same reference;
#  3. CSV export of the imported list vs  "sqlite3 -csv -header" writing the same 13 columns.
# Then the same on a throwaway PostgreSQL server against psql's \copy (postgres.sh).
# Usage: bench/transfer/run.sh [MEMBERS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
members="${1:-1000000}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target corvane-cli > /dev/null
cli="$build/corvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Address, first name, last name with a comma inside quotes, two data fields.
python3 - "$work/members.csv" "$members" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(int(sys.argv[2])):
        f.write(f'user{i}@ex{i % 97}.com,First{i},"Last, {i}",d{i},e{i}\r\n')
PY
"$cli" --home "$work/base" init > /dev/null
"$cli" --home "$work/base" list-create Bench > /dev/null

fresh() { rm -rf "$work/$1"; cp -r "$work/base" "$work/$1"; }
# Runs a command once and prints "seconds peak-MiB".
once() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
    awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' "$work/time"
}
# best HOME COMMAND...: the best of three runs, each on a fresh copy of the database in HOME
# (HOME "-" for a command that only reads).
best() {
    local home="$1" result="" run
    shift
    for _ in 1 2 3; do
        [ "$home" = "-" ] || fresh "$home"
        run=$(once "$@")
        if [ -z "$result" ] || [ "$(echo "${run% *} < ${result% *}" | bc -l)" = 1 ]; then
            result="$run"
        fi
    done
    echo "$result"
}
row() {   # name ours(s mib) reference(s mib) goal
    set -- "$1" $2 $3 "$4"
    printf "%-34s corvane %7.2f s %7.1f MiB   sqlite3 %7.2f s %7.1f MiB   ratio %5.2f (goal <= %s)\n" \
        "$1" "$2" "$3" "$4" "$5" "$(echo "$2 / $4" | bc -l)" "$6"
}

cat > "$work/import.sql" <<SQL
CREATE TABLE staging(a, b, c, d, e);
.import --csv $work/members.csv staging
INSERT INTO Emails (List_ID, EmailAdd, FirstName, LastName, Data1, Data2)
    SELECT 'Bench', a, b, c, d, e FROM staging;
SQL
reference=$(best ref sh -c "sqlite3 '$work/ref/email_list.db' < '$work/import.sql'")
csv=$(best csv "$cli" --home "$work/csv" import Bench "$work/members.csv" --format csv)
text=$(best text "$cli" --home "$work/text" import Bench "$work/members.csv" --format text)

columns="EmailAdd,FirstName,LastName,Data1,Data2,Data3,Data4,Data5,Data6,Data7,Data8,Data9,Data10"
export_ref=$(best - sh -c "sqlite3 -csv -header '$work/csv/email_list.db' \
    \"SELECT $columns FROM Emails WHERE List_ID='Bench'\" > '$work/ref.csv'")
export_ours=$(best - "$cli" --home "$work/csv" export Bench "$work/out.csv" --format csv)

echo "members: $members, file: $(( $(stat -c %s "$work/members.csv") / 1000000 )) MB"
row "CSV import" "$csv" "$reference" "1.5"
row "text import" "$text" "$reference" "2"
row "CSV export" "$export_ours" "$export_ref" "1.5"
echo "members imported: csv $(sqlite3 "$work/csv/email_list.db" "SELECT count(*) FROM Emails"), text $(sqlite3 "$work/text/email_list.db" "SELECT count(*) FROM Emails"), reference $(sqlite3 "$work/ref/email_list.db" "SELECT count(*) FROM Emails")"
echo "export sizes: corvane $(stat -c %s "$work/out.csv") bytes, sqlite3 $(stat -c %s "$work/ref.csv") bytes"

echo
"$root/bench/transfer/postgres.sh" "$cli" "$work/members.csv" "$work"
