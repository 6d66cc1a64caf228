# A throwaway PostgreSQL 15 server for the benchmarks, sourced by their scripts:
#   start_postgres FOLDER   initdb into FOLDER, start on 127.0.0.1 and a free port (as the
#                           user postgres when run as root, which the server refuses);
#                           sets PG_URL (a database "bench", owner corvane) and PG_PID
#   stop_postgres           stops the server by its process id
# The server runs with the settings of a dedicated database machine's defaults (fsync on).
pg_bin=/usr/lib/postgresql/15/bin
PG_PID=""
PG_URL=""

pg_as_server_user() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start_postgres() {
    local folder="$1" port
    mkdir -p "$folder"
    [ "$(id -u)" = 0 ] && chown postgres "$folder"
    pg_as_server_user "$pg_bin/initdb" -D "$folder/data" -U corvane --auth=trust \
        --encoding=UTF8 --locale=C > "$folder/initdb.log"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    pg_as_server_user sh -c "printf \"listen_addresses = '127.0.0.1'\nport = $port\nunix_socket_directories = ''\n\" >> '$folder/data/postgresql.auto.conf'"
    pg_as_server_user "$pg_bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w start > /dev/null
    PG_PID=$(head -1 "$folder/data/postmaster.pid")
    "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U corvane bench
    PG_URL="postgresql://corvane@127.0.0.1:$port/bench"
}

stop_postgres() {
    if [ -n "$PG_PID" ]; then
        kill -INT "$PG_PID" 2>/dev/null || true
        while kill -0 "$PG_PID" 2>/dev/null; do sleep 0.1; done
        PG_PID=""
    fi
}
