#!/usr/bin/env bash
# Broadcast speed: corvane-cli send in no-delay mode to Postfix's smtp-sink on 127.0.0.1,
# against two references in the same run: a Python smtplib loop sending the same merged
# messages over one connection (recording nothing), and smtp-source sending as many 1 KB
# messages. Then corvane-cli over four connections against smtp-source -s 4. Also the
# sender's peak memory for a small and a ten times larger list.
# Usage: bench/delivery/run.sh [MEMBERS]   (default 10000)
#        ROUNDS=N (default 3) rounds of the three senders; BIG_MEMBERS=N for the memory run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
members="${1:-10000}"
build="${BUILD_DIR:-$root/build-bench}"
"$root/scripts/install-deps.sh" --bench > /dev/null
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --target corvane-cli > /dev/null
cli="$build/corvane-cli"
work="$(mktemp -d)"
sink_pid=""
cleanup() {
    if [ -n "$sink_pid" ]; then kill "$sink_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/sbin/smtp-sink -u nobody "127.0.0.1:$port" 1000 &
sink_pid=$!
sleep 0.5

make_home() {   # home, member count
    local home="$1" count="$2"
    python3 - "$work/members-$count.csv" "$count" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w", newline="") as f:
    for i in range(n):
        f.write(f"member{i}@example.org,First{i},Last{i}\r\n")
PY
    "$cli" --home "$home" list-create Bench > /dev/null
    "$cli" --home "$home" import Bench "$work/members-$count.csv" --format csv > /dev/null
    "$cli" --home "$home" group-create Club > /dev/null
    "$cli" --home "$home" account-create Sink --from news@club.example \
        --reply reply@club.example --server 127.0.0.1 < /dev/null > /dev/null
    "$cli" --home "$home" options --port "$port" --timeout 30 --mode none > /dev/null
    "$cli" --home "$home" entry-add-list Club Bench > /dev/null
    "$cli" --home "$home" entry-add-message Club Bench "$work/message.txt" --account Sink \
        --from-name "Club News" --to "<<FirstName>> <<LastName>>" \
        --subject "News for <<FirstName>>" > /dev/null
}

python3 - "$work/message.txt" <<'PY'
import sys
body = "Dear <<FirstName>> <<LastName>>,\r\n"
line = "The club meets on Friday evening in the old library; bring a friend and a lamp.\r\n"
while len(body) < 1000:
    body += line
body += "Sent to <<EmailAdd>>.\r\n"
open(sys.argv[1], "w", newline="").write(body)
PY

# Each tool runs ROUNDS times, interleaved, so that a slow moment of this shared machine does
# not fall on one tool only; the medians are compared.
rounds="${ROUNDS:-3}"
make_home "$work/template" "$members"

elapsed() {   # command...: prints the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

run_ours() {   # template (default: one connection)
    rm -rf "$work/home"
    cp -a "$work/${1:-template}" "$work/home"
    /usr/bin/time -f "%M" -o "$work/rss" "$cli" --home "$work/home" send Club Bench message.txt \
        > "$work/send.out"
    grep -qx "sent: $members" "$work/send.out" || { echo "send failed" >&2; exit 1; }
}

run_python() {
    python3 - "$port" "$members" "$work/message.txt" <<'PY'
import smtplib, sys
from email.message import EmailMessage
port, n, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
template = open(path, newline="").read()
with smtplib.SMTP("127.0.0.1", port) as smtp:
    for i in range(n):
        first, last, address = f"First{i}", f"Last{i}", f"member{i}@example.org"
        msg = EmailMessage()
        msg["From"] = "Club News <news@club.example>"
        msg["Reply-To"] = "reply@club.example"
        msg["To"] = f"{first} {last} <{address}>"
        msg["Subject"] = f"News for {first}"
        msg.set_content(template.replace("<<FirstName>>", first).replace("<<LastName>>", last)
                        .replace("<<EmailAdd>>", address), cte="quoted-printable")
        smtp.send_message(msg)
PY
}

run_source() {   # sessions (default 1)
    /usr/sbin/smtp-source -s "${1:-1}" -m "$members" -l 1024 "127.0.0.1:$port"
}

median() {   # numbers...
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

cp -a "$work/template" "$work/template4"
"$cli" --home "$work/template4" options --connections 4 > /dev/null

ours_all=(); python_all=(); source_all=(); ours4_all=(); source4_all=()
for round in $(seq 1 "$rounds"); do
    ours_all+=("$(elapsed run_ours)")
    rss=$(cat "$work/rss")
    python_all+=("$(elapsed run_python)")
    source_all+=("$(elapsed run_source)")
    ours4_all+=("$(elapsed run_ours template4)")
    source4_all+=("$(elapsed run_source 4)")
    printf "round %d: corvane %.2f s, python smtplib %.2f s, smtp-source %.2f s; 4 connections: corvane %.2f s, smtp-source -s 4 %.2f s\n" \
        "$round" "${ours_all[-1]}" "${python_all[-1]}" "${source_all[-1]}" "${ours4_all[-1]}" \
        "${source4_all[-1]}"
done
ours=$(median "${ours_all[@]}")
python_time=$(median "${python_all[@]}")
source_time=$(median "${source_all[@]}")
ours4=$(median "${ours4_all[@]}")
source4=$(median "${source4_all[@]}")

printf "members %d, medians: corvane %.2f s (%.0f msg/s), python smtplib %.2f s (%.0f msg/s), smtp-source %.2f s (%.0f msg/s)\n" \
    "$members" "$ours" "$(echo "$members / $ours" | bc -l)" "$python_time" \
    "$(echo "$members / $python_time" | bc -l)" "$source_time" "$(echo "$members / $source_time" | bc -l)"
printf "rate vs python: %.2fx; rate vs smtp-source: %.2f\n" \
    "$(echo "$python_time / $ours" | bc -l)" "$(echo "$source_time / $ours" | bc -l)"
printf "4 connections, medians: corvane %.2f s (%.0f msg/s), smtp-source -s 4 %.2f s (%.0f msg/s); rate vs smtp-source -s 4: %.2f\n" \
    "$ours4" "$(echo "$members / $ours4" | bc -l)" "$source4" "$(echo "$members / $source4" | bc -l)" \
    "$(echo "$source4 / $ours4" | bc -l)"
printf "peak memory of the sender, %d members: %d KB\n" "$members" "$rss"

# Memory with a larger list, ten times by default (only the peak matters; the sink accepts
# everything).
big="${BIG_MEMBERS:-$((members * 10))}"
make_home "$work/big" "$big"
/usr/bin/time -f "%M" -o "$work/rss-big" "$cli" --home "$work/big" send Club Bench message.txt > /dev/null
printf "peak memory of the sender, %d members: %d KB\n" "$big" "$(cat "$work/rss-big")"
