# A throwaway PostgreSQL 15 server for the benchmarks, sourced by their scripts:
#   start_postgres   initdb into a new temporary folder, start on 127.0.0.1 and a free port (as
#                    the user postgres when run as root, which the server refuses); sets
#                    PG_BASE (postgresql://corvane@127.0.0.1:PORT, add "/DATABASE"), PG_PORT,
#                    PG_BIN, and stops the server when the script exits
#   stop_postgres    stops the server by its process id and removes its folder
# Returns 1 (and says so) when postgresql-15 is not installed.
PG_BIN=""
PG_BASE=""
PG_PORT=""
pg_folder=""
pg_pid=""

pg_as_server() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_postgres() {
    if [ -n "$pg_pid" ]; then
        kill -INT "$pg_pid" 2> /dev/null || true
        while kill -0 "$pg_pid" 2> /dev/null; do sleep 0.1; done
        pg_pid=""
    fi
    if [ -n "$pg_folder" ]; then rm -rf "$pg_folder"; pg_folder=""; fi
}

start_postgres() {
    for folder in /usr/lib/postgresql/15/bin /usr/lib/postgresql/16/bin; do
        [ -x "$folder/pg_ctl" ] && PG_BIN="$folder" && break
    done
    if [ -z "$PG_BIN" ]; then
        echo "PostgreSQL figures skipped: postgresql-15 is not installed (scripts/install-deps.sh)"
        return 1
    fi
    pg_folder="$(mktemp -d)"
    chmod 700 "$pg_folder"
    [ "$(id -u)" = 0 ] && chown postgres: "$pg_folder"
    trap stop_postgres EXIT
    PG_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    pg_as_server "$PG_BIN/initdb" -D "$pg_folder/data" -U corvane --auth=trust --encoding=UTF8 \
        --locale=C --no-sync > /dev/null
    cat > "$pg_folder/data/postgresql.auto.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $PG_PORT
unix_socket_directories = ''
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    pg_as_server "$PG_BIN/pg_ctl" -D "$pg_folder/data" -l "$pg_folder/server.log" -w -t 60 \
        start > /dev/null
    pg_pid=$(head -n 1 "$pg_folder/data/postmaster.pid")
    PG_BASE="postgresql://corvane@127.0.0.1:$PG_PORT"
}
