#!/usr/bin/env bash
# The preview window on a list of 1,000,000 members (MEMBERS= to change it), addresses in
# random order: time until the window shows its first addresses, picks at the top, the bottom
# and scattered across the list, and peak memory; next to a reference run in the same binary
# that reads every address into a list model first, as a window holding the whole list does.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
members="${MEMBERS:-1000000}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_preview corvane-cli > /dev/null
bench="$build/bench/messages/bench_preview"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/corvane-cli" --home "$work" init > /dev/null
"$build/corvane-cli" --home "$work" list-create P > /dev/null
"$build/corvane-cli" --home "$work" list-create Other > /dev/null
python3 - "$work/email_list.db" "$members" <<'PY'
import random, sqlite3, sys
random.seed(11)
db = sqlite3.connect(sys.argv[1])
n = int(sys.argv[2])
def rows():
    for i in range(n):
        yield ("P", f"member{random.randrange(10**9):09d}@example{i % 97}.org", f"First{i}",
               f"Last{i}", f"d{i}")
    for i in range(n // 10):
        yield ("Other", f"other{i}@mail.org", f"O{i}", "", "")
db.execute("BEGIN")
db.executemany("INSERT INTO Emails(List_ID,EmailAdd,FirstName,LastName,Data1) VALUES(?,?,?,?,?)",
               rows())
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
PY
value() { grep "^$1 " <<< "$2" | cut -d' ' -f2; }

echo "== preview window, $members members"
ours=$(CORVANE_HOME="$work" "$bench" window P)
echo "$ours"
echo "== reference: every address read first"
ref=$(CORVANE_HOME="$work" "$bench" eager P)
echo "$ref"
python3 - "$(value open_s "$ours")" "$(value open_s "$ref")" \
    "$(value peak_rss_mb "$ours")" "$(value peak_rss_mb "$ref")" <<'PY'
import sys
o, r, om, rm = map(float, sys.argv[1:])
print(f"open: preview {o:.3f} s, reference {r:.3f} s, ratio {o / r:.2f}; "
      f"peak memory: preview {om:.0f} MB, reference {rm:.0f} MB")
print("goal (under 1 s, under 200 MB):", "met" if o < 1 and om < 200 else "NOT met")
PY
