#!/usr/bin/env bash
# Import and export of the same members on a team database (PostgreSQL 15), against psql's
# \copy on the same throwaway server in the same run (elapsed seconds, best of three, each
# import into a fresh database):
#  1. CSV import into an empty list  vs  \copy into a temporary staging table + one
#     INSERT ... SELECT into Emails, in one psql session;
#  2. text import of the same file    vs  the same reference;
#  3. CSV export of the imported list vs  \copy (SELECT the same 13 columns) TO a CSV file.
# Usage: bench/transfer/postgres.sh CLI MEMBERS_CSV WORK_FOLDER
# (run.sh calls it with its release corvane-cli and its generated file).
set -euo pipefail
cli="$1"
members_csv="$2"
work="$3"

source "$(dirname "$0")/../support/postgres.sh"
start_postgres || exit 0
bin="$PG_BIN"
port="$PG_PORT"
base="$PG_BASE"
echo 0 > "$work/pg-runs"
# A fresh database with the program's tables and an empty list Bench; prints its URL.
fresh() {
    local runs=$(( $(cat "$work/pg-runs") + 1 ))
    echo "$runs" > "$work/pg-runs"
    psql -q -X "$base/postgres" -c "CREATE DATABASE bench_$runs" > /dev/null
    "$cli" --home "$work/pg-home" --database "$base/bench_$runs" init > /dev/null
    "$cli" --home "$work/pg-home" --database "$base/bench_$runs" list-create Bench > /dev/null
    echo "$base/bench_$runs"
}
seconds() {   # COMMAND...: elapsed seconds of one run
    /usr/bin/time -f "%e" -o "$work/pg-time" "$@" > /dev/null
    cat "$work/pg-time"
}
# best_import KIND: the best of three runs of an import (KIND csv, text or reference) into fresh
# databases; leaves the last database's URL in the file $work/pg-last-KIND.
best_import() {
    local result="" run url
    for _ in 1 2 3; do
        url=$(fresh)
        if [ "$1" != reference ]; then
            run=$(seconds "$cli" --home "$work/pg-home" --database "$url" import Bench \
                "$members_csv" --format "$1")
        else
            run=$(seconds psql -q -X -v ON_ERROR_STOP=1 "$url" \
                -c "CREATE TEMP TABLE staging (a text, b text, c text, d text, e text)" \
                -c "\\copy staging FROM '$members_csv' WITH (FORMAT csv)" \
                -c "INSERT INTO emails (list_id, emailadd, firstname, lastname, data1, data2)
                    SELECT 'Bench', a, b, c, d, e FROM staging")
        fi
        if [ -z "$result" ] || [ "$(echo "$run < $result" | bc -l)" = 1 ]; then result="$run"; fi
    done
    echo "$url" > "$work/pg-last-$1"
    echo "$result"
}
best_of_three() {   # COMMAND...
    local result="" run
    for _ in 1 2 3; do
        run=$(seconds "$@")
        if [ -z "$result" ] || [ "$(echo "$run < $result" | bc -l)" = 1 ]; then result="$run"; fi
    done
    echo "$result"
}
row() {   # name ours reference goal
    printf "%-34s corvane %7.2f s   psql \\\\copy %7.2f s   ratio %5.2f (goal <= %s)\n" \
        "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

reference=$(best_import reference)
reference_url=$(cat "$work/pg-last-reference")
ours=$(best_import csv)
ours_url=$(cat "$work/pg-last-csv")
text=$(best_import text)
text_url=$(cat "$work/pg-last-text")

columns="emailadd,firstname,lastname,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10"
export_ref=$(best_of_three psql -q -X "$ours_url" -c "\\copy (SELECT $columns FROM emails WHERE \
list_id = 'Bench' ORDER BY rowid) TO '$work/pg-ref.csv' WITH (FORMAT csv, HEADER)")
export_ours=$(best_of_three "$cli" --home "$work/pg-home" --database "$ours_url" export Bench \
    "$work/pg-out.csv" --format csv)

echo "PostgreSQL $("$bin/postgres" --version | awk '{ print $3 }') on 127.0.0.1:$port"
row "CSV import (PostgreSQL)" "$ours" "$reference" "1.5"
row "text import (PostgreSQL)" "$text" "$reference" "2"
row "CSV export (PostgreSQL)" "$export_ours" "$export_ref" "1.5"
count() { psql -q -X -t -A "$1" -c "SELECT count(*) FROM emails"; }
echo "members imported: csv $(count "$ours_url"), text $(count "$text_url"), reference $(count "$reference_url")"
echo "export sizes: corvane $(stat -c %s "$work/pg-out.csv") bytes, psql $(stat -c %s "$work/pg-ref.csv") bytes"
