#!/usr/bin/env bash
# Speed over a distant link: a proxy on 127.0.0.1 (delay_proxy.py) delays each direction by D ms
# (D = 10 and 25) in front of Postfix's smtp-sink; 2,000 copies of 1 KB over 1 and 4
# connections by the program's own SMTP client (bench_own_client, driven as the send engine
# drives a lane) and by smtp-source -d, with copies/s, the round trips per copy counted by the
# proxy, and the limit of one round trip per copy (1 / RTT per connection).
# Usage: bench/delivery/latency.sh [COPIES]   (default 2000)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
copies="${1:-2000}"
build="${BUILD_DIR:-$root/build-bench}"
"$root/scripts/install-deps.sh" --bench > /dev/null
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
      -DCORVANE_BUILD_BENCH=ON > /dev/null
cmake --build "$build" --target bench_own_client > /dev/null
own="$build/bench/delivery/bench_own_client"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

sink_port="$(free_port)"
/usr/sbin/smtp-sink -u nobody "127.0.0.1:$sink_port" 1000 &
pids+=($!)
until python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $sink_port)).close()" \
    2>/dev/null; do sleep 0.05; done

now() { date +%s.%N; }

# run NAME DELAY CONNECTIONS COMMAND...: one measured run through a fresh proxy.
run() {
    local name="$1" delay="$2" connections="$3"
    shift 3
    local port turns start end
    port="$(free_port)"
    turns="$work/turns-$name-$delay-$connections"
    : > "$turns"
    python3 "$root/bench/delivery/delay_proxy.py" "$port" "$sink_port" "$delay" "$turns" \
        > "$work/proxy.out" &
    local proxy=$!
    pids+=($proxy)
    until grep -q ready "$work/proxy.out" 2>/dev/null; do sleep 0.05; done
    start="$(now)"
    "$@" "$port" > /dev/null
    end="$(now)"
    # The proxy writes a connection's turns when it closes.
    until [ "$(wc -l < "$turns")" -ge "$connections" ]; do sleep 0.05; done
    kill "$proxy" 2>/dev/null || true
    python3 - "$name" "$delay" "$connections" "$copies" "$start" "$end" "$turns" <<'PY'
import sys
name, delay, conns, copies, start, end, turns = sys.argv[1:]
delay, conns, copies = float(delay), int(conns), int(copies)
seconds = float(end) - float(start)
total_turns = sum(int(line) for line in open(turns) if line.strip())
limit = conns / (2 * delay / 1000.0)
rate = copies / seconds
print(f"| {name} | {2 * delay:.0f} ms | {conns} | {rate:.1f} | {total_turns / copies:.2f} | "
      f"{limit:.1f} | {rate / limit:.2f} |")
PY
}

own_run() { "$own" 127.0.0.1 "$2" "$1" "$copies"; }
source_run() { /usr/sbin/smtp-source -d -s "$1" -m "$copies" -l 1024 -f news@club.example \
                   -t member@example.org "127.0.0.1:$2"; }

echo "| client | RTT | connections | copies/s | round trips per copy | limit 1/RTT x connections | of the limit |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for delay in 10 25; do
    for connections in 1 4; do
        run "Corvane (own client)" "$delay" "$connections" own_run "$connections"
        run "smtp-source -d" "$delay" "$connections" source_run "$connections"
    done
done
