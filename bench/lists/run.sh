#!/usr/bin/env bash
# List benchmarks against the sqlite3 shell on copies of the same database file:
#  1. the list editor's model on 1,000,000 members: time to first rows, scrolling, memory;
#  2. validation of 1,000,000 members (10% repeated addresses, 1% invalid), scan and batch,
#     against the shell removing the same rows with set-based statements;
#  3. merging two lists of 500,000 members (half of them shared) against the shell running
#     the merge statements in one transaction.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_lists corvane-cli > /dev/null
bench="$build/bench/lists/bench_lists"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/corvane-cli" --home "$work/base" init > /dev/null
"$build/corvane-cli" --home "$work/base" list-create V > /dev/null
"$build/corvane-cli" --home "$work/base" list-create A > /dev/null
"$build/corvane-cli" --home "$work/base" list-create B > /dev/null
python3 - "$work/base/email_list.db" <<'PY'
import random, sqlite3, sys
random.seed(7)
db = sqlite3.connect(sys.argv[1])
cols = "List_ID,EmailAdd,FirstName,LastName,Data1"
def rows_v():
    n = 1_000_000
    unique = n - 100_000 - 10_000
    for i in range(unique):
        yield ("V", f"member{i}@example{i % 97}.org", f"First{i}", f"Last{i}", f"d{i}")
    for i in range(100_000):           # repeats, some in another letter case
        j = random.randrange(unique)
        address = f"member{j}@example{j % 97}.org"
        yield ("V", address.upper() if i % 3 == 0 else address, f"Again{i}", "", "")
    for i in range(10_000):            # invalid
        yield ("V", f"broken{i}@nodot" if i % 2 else "", f"Bad{i}", "", "")
def rows_ab():
    for i in range(500_000):
        yield ("A", f"person{i}@mail.org", f"A{i}", "", "")
        yield ("B", f"person{i + 250_000}@mail.org", f"B{i}", "", "")
db.execute("BEGIN")
rows = list(rows_v())
random.shuffle(rows)
db.executemany(f"INSERT INTO Emails({cols}) VALUES(?,?,?,?,?)", rows)
db.executemany(f"INSERT INTO Emails({cols}) VALUES(?,?,?,?,?)", rows_ab())
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
PY
copy() { mkdir -p "$work/$1"; cp "$work/base/email_list.db" "$work/$1/"; }
seconds() { python3 -c 'import sys,time; print(time.time())'; }
value() { grep "^$1 " <<< "$2" | cut -d' ' -f2; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

echo "== list editor model, 1,000,000 members"
copy model
CORVANE_HOME="$work/model" "$bench" model V

echo "== validation, 1,000,000 members (10% repeats, 1% invalid)"
copy ours-v; copy ref-v
out=$(CORVANE_HOME="$work/ours-v" "$bench" validate V)
echo "$out"
start=$(seconds)
sqlite3 "$work/ref-v/email_list.db" <<'SQL'
BEGIN;
DELETE FROM Emails WHERE List_ID='V'
  AND NOT (ifnull(trim(EmailAdd),'') GLOB '*@[A-Za-z0-9,]*.[A-Za-z0-9,]*');
DELETE FROM Emails WHERE List_ID='V' AND rowid NOT IN
  (SELECT max(rowid) FROM Emails WHERE List_ID='V' GROUP BY trim(EmailAdd) COLLATE NOCASE);
COMMIT;
SQL
end=$(seconds)
ref=$(python3 -c "print($end - $start)")
ours=$(value total_s "$out")
left_ours=$(sqlite3 "$work/ours-v/email_list.db" "SELECT count(*) FROM Emails WHERE List_ID='V'")
left_ref=$(sqlite3 "$work/ref-v/email_list.db" "SELECT count(*) FROM Emails WHERE List_ID='V'")
printf "validation: corvane %.3f s, sqlite3 shell %.3f s, ratio %s (members left %s / %s)\n" \
    "$ours" "$ref" "$(ratio "$ours" "$ref")" "$left_ours" "$left_ref"

echo "== merge of two lists of 500,000 members"
copy ours-m; copy ref-m
out=$(CORVANE_HOME="$work/ours-m" "$bench" merge A B AB)
echo "$out"
start=$(seconds)
sqlite3 "$work/ref-m/email_list.db" <<'SQL'
BEGIN;
INSERT INTO List_Names(lstName,Description) VALUES('AB','bench');
DELETE FROM emailtmp;
INSERT INTO emailtmp(emailadd) SELECT DISTINCT trim(emailadd) FROM Emails WHERE List_ID='A';
INSERT INTO emailtmp(emailadd) SELECT DISTINCT trim(emailadd) FROM Emails WHERE List_ID='B';
INSERT INTO emailtmp(emailadd,List_ID) SELECT DISTINCT emailadd,'-' FROM emailtmp;
DELETE FROM emailtmp WHERE List_ID IS NULL;
UPDATE emailtmp set List_ID='A' where emailadd in(SELECT emailadd FROM Emails WHERE list_id='A');
UPDATE emailtmp set List_ID='B' where List_ID='-' AND emailadd in(SELECT emailadd FROM Emails WHERE List_ID='B');
INSERT INTO Emails(List_ID,EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10) SELECT 'AB',t2.EmailAdd,t2.FirstName,t2.LastName,t2.Data1,t2.Data2,t2.Data3,t2.Data4,t2.Data5,t2.Data6,t2.Data7,t2.Data8,t2.Data9,t2.Data10 FROM Emails t2 inner join emailtmp t1 on t1.emailadd=t2.emailadd and t1.list_id=t2.list_id;
DELETE FROM emailtmp;
COMMIT;
SQL
end=$(seconds)
ref=$(python3 -c "print($end - $start)")
ours=$(value total_s "$out")
count_ref=$(sqlite3 "$work/ref-m/email_list.db" "SELECT count(*) FROM Emails WHERE List_ID='AB'")
printf "merge: corvane %.3f s, sqlite3 shell %.3f s, ratio %s (entries %s / %s)\n" \
    "$ours" "$ref" "$(ratio "$ours" "$ref")" "$(value entries "$out")" "$count_ref"
