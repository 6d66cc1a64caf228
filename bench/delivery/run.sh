#!/usr/bin/env bash
# Broadcast speed: corvane-cli send in no-delay mode to Postfix's smtp-sink on 127.0.0.1, against
# smtp-source -d in the same run (one SMTP session per connection for all its messages, as
# Corvane keeps; without -d smtp-source would open a connection per message and be no fair
# reference): one connection against smtp-source -d -s 1, four connections against
# smtp-source -d -s 4, and four connections of DKIM-signed copies (RSA-2048, Ed25519) against
# the unsigned four. Beside them, bench_curl_sessions: libcurl alone sending a fixed message
# over as many sessions (one thread each, as corvane-cli's), the floor any libcurl sender
# stands on. Then the sender's peak memory for a small and a ten times larger list.
# Usage: bench/delivery/run.sh [MEMBERS]   (default 10000)
#        ROUNDS=N (default 3) interleaved rounds, medians compared; BIG_MEMBERS=N for the
#        memory run (0 leaves it out).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
members="${1:-10000}"
build="${BUILD_DIR:-$root/build-bench}"
"$root/scripts/install-deps.sh" --bench > /dev/null
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target corvane-cli bench_curl_sessions > /dev/null
cli="$build/corvane-cli"
floor="$build/bench/delivery/bench_curl_sessions"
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

# make_home HOME COUNT CONNECTIONS [ACCOUNT OPTIONS...]: a list of COUNT members and an entry
# whose account takes the options given (the DKIM key of a signed run).
make_home() {
    local home="$1" count="$2" connections="$3"
    shift 3
    [ -f "$work/members-$count.csv" ] || python3 - "$work/members-$count.csv" "$count" <<'PY'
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
        --reply reply@club.example --server 127.0.0.1 "$@" < /dev/null > /dev/null
    "$cli" --home "$home" options --port "$port" --timeout 30 --mode none \
        --connections "$connections" > /dev/null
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
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/rsa.pem" 2> /dev/null
openssl genpkey -algorithm ED25519 -out "$work/ed25519.pem" 2> /dev/null

make_home "$work/one" "$members" 1
make_home "$work/four" "$members" 4
make_home "$work/rsa4" "$members" 4 --dkim-domain club.example --dkim-selector rsa \
    --dkim-key "$work/rsa.pem"
make_home "$work/ed4" "$members" 4 --dkim-domain club.example --dkim-selector ed \
    --dkim-key "$work/ed25519.pem"

elapsed() {   # command...: prints the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

run_ours() {   # template: sends its entry from a fresh copy of the home
    rm -rf "$work/home"
    cp -a "$work/$1" "$work/home"
    /usr/bin/time -f "%M" -o "$work/rss" "$cli" --home "$work/home" send Club Bench message.txt \
        > "$work/send.out"
    grep -qx "sent: $members" "$work/send.out" || { echo "send failed" >&2; exit 1; }
}

run_source() {   # sessions: one SMTP session per connection for all its messages (-d)
    /usr/sbin/smtp-source -d -s "$1" -m "$members" -l 1024 "127.0.0.1:$port"
}

run_floor() {   # sessions: libcurl alone, one kept session per thread
    "$floor" "smtp://127.0.0.1:$port" "$1" "$members"
}

median() {   # numbers...
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

rate() {   # seconds: messages per second
    echo "$members / $1" | bc -l
}

# Every sender runs ROUNDS times, interleaved, so that a slow moment of this shared machine does
# not fall on one of them only; the medians are compared.
rounds="${ROUNDS:-3}"
ours1_all=(); source1_all=(); ours4_all=(); source4_all=(); rsa4_all=(); ed4_all=()
floor1_all=(); floor4_all=()
for round in $(seq 1 "$rounds"); do
    ours1_all+=("$(elapsed run_ours one)")
    rss=$(cat "$work/rss")
    source1_all+=("$(elapsed run_source 1)")
    ours4_all+=("$(elapsed run_ours four)")
    source4_all+=("$(elapsed run_source 4)")
    rsa4_all+=("$(elapsed run_ours rsa4)")
    ed4_all+=("$(elapsed run_ours ed4)")
    floor1_all+=("$(elapsed run_floor 1)")
    floor4_all+=("$(elapsed run_floor 4)")
    printf "round %d: 1 connection: corvane %.2f s, smtp-source -d -s 1 %.2f s, libcurl %.2f s; 4 connections: corvane %.2f s, smtp-source -d -s 4 %.2f s, libcurl %.2f s, RSA-signed %.2f s, Ed25519-signed %.2f s\n" \
        "$round" "${ours1_all[-1]}" "${source1_all[-1]}" "${floor1_all[-1]}" "${ours4_all[-1]}" \
        "${source4_all[-1]}" "${floor4_all[-1]}" "${rsa4_all[-1]}" "${ed4_all[-1]}"
done
ours1=$(median "${ours1_all[@]}")
source1=$(median "${source1_all[@]}")
ours4=$(median "${ours4_all[@]}")
source4=$(median "${source4_all[@]}")
rsa4=$(median "${rsa4_all[@]}")
ed4=$(median "${ed4_all[@]}")
floor1=$(median "${floor1_all[@]}")
floor4=$(median "${floor4_all[@]}")

echo "members $members, 1 KB personal copies to smtp-sink on 127.0.0.1, medians of $rounds rounds:"
printf "1 connection:  corvane %6.2f s %6.0f msg/s; smtp-source -d -s 1 %6.2f s %6.0f msg/s; ratio %.2f\n" \
    "$ours1" "$(rate "$ours1")" "$source1" "$(rate "$source1")" "$(echo "$source1 / $ours1" | bc -l)"
printf "4 connections: corvane %6.2f s %6.0f msg/s; smtp-source -d -s 4 %6.2f s %6.0f msg/s; ratio %.2f\n" \
    "$ours4" "$(rate "$ours4")" "$source4" "$(rate "$source4")" "$(echo "$source4 / $ours4" | bc -l)"
printf "libcurl alone, 1 session:  %6.2f s %6.0f msg/s; ratio to smtp-source -d -s 1 %.2f\n" \
    "$floor1" "$(rate "$floor1")" "$(echo "$source1 / $floor1" | bc -l)"
printf "libcurl alone, 4 sessions: %6.2f s %6.0f msg/s; ratio to smtp-source -d -s 4 %.2f\n" \
    "$floor4" "$(rate "$floor4")" "$(echo "$source4 / $floor4" | bc -l)"
printf "4 connections, DKIM RSA-2048: %6.2f s %6.0f msg/s; ratio to unsigned %.2f\n" \
    "$rsa4" "$(rate "$rsa4")" "$(echo "$ours4 / $rsa4" | bc -l)"
printf "4 connections, DKIM Ed25519:  %6.2f s %6.0f msg/s; ratio to unsigned %.2f\n" \
    "$ed4" "$(rate "$ed4")" "$(echo "$ours4 / $ed4" | bc -l)"
printf "peak memory of the sender, %d members: %d KB\n" "$members" "$rss"

# Memory with a larger list, ten times by default (only the peak matters; the sink accepts
# everything).
big="${BIG_MEMBERS:-$((members * 10))}"
if [ "$big" -gt 0 ]; then
    make_home "$work/big" "$big" 1
    /usr/bin/time -f "%M" -o "$work/rss-big" "$cli" --home "$work/big" send Club Bench message.txt > /dev/null
    printf "peak memory of the sender, %d members: %d KB\n" "$big" "$(cat "$work/rss-big")"
fi
