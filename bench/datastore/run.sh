#!/usr/bin/env bash
# ExecuteSql of a 100,000-line INSERT batch against the sqlite3 shell running the same
# statements in one transaction, on fresh databases of the same schema.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_execute_sql corvane-cli > /dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work/batch.sql" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(100000):
        f.write(f"INSERT INTO Emails (List_ID, EmailAdd, FirstName) VALUES ('Bench', 'member{i}@example.org', 'Name {i}')\r\n")
PY
"$build/corvane-cli" --home "$work/ours" init > /dev/null
"$build/corvane-cli" --home "$work/ref" init > /dev/null
ours=$("$build/bench/datastore/bench_execute_sql" "$work/ours" "$work/batch.sql")
start=$(date +%s.%N)
{ echo "BEGIN;"; sed 's/\r$/;/' "$work/batch.sql"; echo "COMMIT;"; } | sqlite3 "$work/ref/email_list.db"
end=$(date +%s.%N)
ref=$(echo "$end - $start" | bc -l)
printf "ExecuteSql 100,000 INSERT lines: corvane %.3f s, sqlite3 shell %.3f s, ratio %.2f\n" \
    "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"
