#!/usr/bin/env bash
# Reading one return that names many addresses: corvane-cli bounces over a real Dovecot (the
# tests' throwaway server script) on a report of 2,000 and of 20,000 addresses, twice each:
# a forged report (addresses never sent: every finding unmatched) and a genuine one (addresses
# recorded as sent: every finding a hard bounce, suppressed). Beside each, the same message
# fetched with Python's imaplib and its delivery-status blocks read with the email package, as
# a floor for download and parsing. Reading is linear when 20,000 take about ten times 2,000.
# Usage: bench/delivery/returns.sh   (SMALL=N and LARGE=N change the sizes; CLI=PATH uses a
# corvane-cli already built instead of building the release one)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
small="${SMALL:-2000}"
large="${LARGE:-20000}"
cli="${CLI:-}"
python=/usr/bin/python3 # Debian's, with the packages the install script adds
if [ -z "$cli" ]; then
    "$root/scripts/install-deps.sh" > /dev/null
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
        > /dev/null
    cmake --build "$build" --target corvane-cli > /dev/null
    cli="$build/corvane-cli"
fi
work="$(mktemp -d)"
dovecot_pid=""
stop_dovecot() {
    if [ -n "$dovecot_pid" ]; then
        kill "$dovecot_pid" 2>/dev/null || true
        wait "$dovecot_pid" 2>/dev/null || true
        dovecot_pid=""
    fi
}
cleanup() { stop_dovecot; rm -rf "$work"; }
trap cleanup EXIT
# Dovecot walks up to its folder as the "dovecot" user when run as root.
chmod 0711 "$work"

make_report() {   # file count sent(yes|no)
    "$python" - "$1" "$2" "$3" <<'PY'
import sys
path, n, sent = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "yes"
who = "member" if sent else "stranger"
with open(path, "w", newline="") as f:
    f.write("Return-Path: <>\nFrom: Mail Delivery System <MAILER-DAEMON@mx.example>\n"
            "To: returns@shop.example\nSubject: Undelivered Mail Returned to Sender\n"
            f"Message-ID: <bench-{who}-{n}@mx.example>\nMIME-Version: 1.0\n"
            "Content-Type: multipart/report; report-type=delivery-status; boundary=b\n\n"
            "--b\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.example\n")
    for i in range(n):
        f.write(f"\nFinal-Recipient: rfc822; {who}{i}@example.org\nAction: failed\n"
                "Status: 5.1.1\n")
    f.write("\n--b\nContent-Type: text/rfc822-headers\n\nFrom: Shop News <news@shop.example>\n"
            "Message-ID: <1765703560000.a1b2c3d4e5f6.2624297d74ac@shop.example>\n\n--b--\n")
PY
}

make_home() {   # home count: a database that sent "Winter sale" to member0..member(count-1)
    # before it keyed its marks, so that the report's unkeyed mark answers every one of them
    "$cli" --home "$1" group-create "Winter sale" > /dev/null
    "$python" - "$1/email_list.db" "$2" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
n = int(sys.argv[2])
db.execute("BEGIN")
db.execute("INSERT INTO mainBroadGroup (BroadGroup, List, Message) VALUES "
           "('Winter sale', 'Customers', 'news.txt')")
db.executemany("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, lastupdated, "
               "status) VALUES ('Winter sale', 'Customers', 'news.txt', ?, 'Jan 1 2020 00:00:00', "
               "'1')",
               ((f"member{i}@example.org",) for i in range(n)))
db.commit()
db.close()
PY
}

start_dovecot() {   # message file; sets dovecot_pid and plain_port
    local folder="$work/imap-$RANDOM"
    mkdir -p "$folder"
    "$python" "$root/tests/scripts/imap_server.py" --folder "$folder/dovecot" \
        --tls-dir "$folder/tls" --user returns --password imap-secret --message "$1" \
        > "$folder/ports" &
    dovecot_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$folder/ports" ] && break
        sleep 0.1
    done
    plain_port=$(cut -d' ' -f1 "$folder/ports")
    export CURL_CA_BUNDLE="$folder/tls/ca.pem"
    for _ in $(seq 1 100); do
        "$python" -c "import socket,sys; socket.create_connection(('127.0.0.1', $plain_port), 1)" \
            2>/dev/null && break
        sleep 0.1
    done
}

elapsed() {   # command...: prints the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

run_ours() {   # home
    "$cli" --home "$1" bounces Shop > "$work/bounces.out"
}

run_python() {
    "$python" - "$plain_port" <<'PY'
import email, imaplib, ssl, sys
imap = imaplib.IMAP4("127.0.0.1", int(sys.argv[1]))
imap.starttls(ssl.create_default_context(cafile=__import__("os").environ["CURL_CA_BUNDLE"]))
imap.login("returns", "imap-secret")
imap.select("INBOX", readonly=True)
_, data = imap.uid("FETCH", "1:*", "(BODY.PEEK[])")
message = email.message_from_bytes(data[0][1])
found = 0
for part in message.walk():
    if part.get_content_type() == "message/delivery-status":
        for block in part.get_payload():
            found += 1 if block.get("Final-Recipient") else 0
imap.logout()
print(found)
PY
}

measure() {   # count sent(yes|no): prints "ours python"
    local home="$work/home-$1-$2" report="$work/report-$1-$2.eml"
    make_report "$report" "$1" "$2"
    "$cli" --home "$home" init > /dev/null
    make_home "$home" "$1"
    start_dovecot "$report"
    printf '%s\n%s\n' smtp imap-secret | "$cli" --home "$home" account-create Shop \
        --from news@shop.example --reply help@shop.example --server 127.0.0.1 \
        --user news --password-stdin --imap-server 127.0.0.1 --imap-port "$plain_port" \
        --imap-user returns --imap-password-stdin > /dev/null
    local python_time ours
    python_time=$(elapsed run_python)
    ours=$(elapsed run_ours "$home")
    local expected="hard: $1"
    [ "$2" = no ] && expected="unmatched: $1"
    grep -qx "$expected" "$work/bounces.out" || { echo "bounces failed" >&2; exit 1; }
    stop_dovecot
    echo "$ours $python_time"
}

for kind in no yes; do
    label="forged (unmatched)"
    [ "$kind" = yes ] && label="genuine (suppressed)"
    read -r ours_small python_small <<< "$(measure "$small" "$kind")"
    read -r ours_large python_large <<< "$(measure "$large" "$kind")"
    printf "%s: %d addresses corvane %.2f s (imaplib+email %.2f s); %d addresses corvane %.2f s (imaplib+email %.2f s); corvane %dx / %dx: %.1f (linear: %.1f)\n" \
        "$label" "$small" "$ours_small" "$python_small" "$large" "$ours_large" "$python_large" \
        "$large" "$small" "$(echo "$ours_large / $ours_small" | bc -l)" \
        "$(echo "$large / $small" | bc -l)"
done
