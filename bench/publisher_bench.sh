#!/bin/sh
# The publisher's side under load on loopback, measured with wrk (make bench-publisher):
#
# - update checks served from the site fenwix-publish writes for the sample catalogue, with the
#   nginx routing it writes, beside the peer: the same nginx serving one fixed file of the same
#   bytes; and the same checks spread over several games and versions;
# - error reports posted into the inbox (nginx and fenwix-inbox over FastCGI) into SQLite, and
#   into PostgreSQL (a throwaway cluster) through one or more workers behind one upstream.
#
#   publisher_bench.sh BUILD FOLDER
#
# BUILD holds fenwix-publish, fenwix-inbox and bench/fenwix_report_body; FOLDER receives the site,
# the configuration, the stores and the logs. Every figure is requests per second over
# REPETITIONS runs of DURATION seconds each: min, median and max. Games open one connection per
# request (connection: close), so the runs do too; the update pair is also measured over
# kept-alive connections, as a CDN's edge or a proxy in front would reach nginx. nginx has no
# rate limit and no access log here; everything runs as the calling user (PostgreSQL as nobody
# when that is root, since it refuses root).
#
# The environment may change the defaults: REPETITIONS (5), DURATION (5), WRK_THREADS (2),
# WRK_CONNECTIONS (16), NGINX_WORKERS (nginx's worker processes, 2) and PG_WORKERS (the numbers
# of inbox workers on PostgreSQL to measure, "1 2 4"). The README's 2-processor figures come from
# taskset -c 0,1 env NGINX_WORKERS=1 bench/publisher_bench.sh build build/bench-publisher-2.
set -eu

[ $# -eq 2 ] || { echo "usage: publisher_bench.sh BUILD FOLDER" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

REPETITIONS=${REPETITIONS:-5}
DURATION=${DURATION:-5}
WRK_THREADS=${WRK_THREADS:-2}
WRK_CONNECTIONS=${WRK_CONNECTIONS:-16}
NGINX_WORKERS=${NGINX_WORKERS:-2}
PG_WORKERS=${PG_WORKERS:-"1 2 4"}

nginx=/usr/sbin/nginx
for program in "$nginx" /usr/bin/wrk /usr/bin/sqlite3 /usr/bin/psql "$build/tools/fenwix-publish" \
    "$build/tools/fenwix-inbox" "$build/bench/fenwix_report_body"; do
    [ -x "$program" ] || { echo "publisher_bench.sh: $program is missing" >&2; exit 1; }
done
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pg_bin/postgres" ] || { echo "publisher_bench.sh: no PostgreSQL server" >&2; exit 1; }

max_workers=1
for n in $PG_WORKERS; do
    if [ "$n" -gt "$max_workers" ]; then
        max_workers=$n
    fi
done

rm -rf "$out/site" "$out/nginx" "$out/run" "$out/temp" "$out/inbox.db"*
mkdir -p "$out/run" "$out/temp"
pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/fenwix-bench-postgres-XXXXXX")
worker_pids=""

stop_all() {
    for pid in $worker_pids; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -f "$out/nginx.pid" ]; then
        kill "$(cat "$out/nginx.pid")" 2>/dev/null || true
        rm -f "$out/nginx.pid"
    fi
    if [ -f "$pg_dir/data/postmaster.pid" ]; then
        $as_postgres "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pg_dir"
}
as_postgres=""
trap stop_all EXIT
trap 'exit 1' INT TERM

# PostgreSQL: a cluster of its own on a unix socket in pg_dir, with its durable defaults.
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$pg_dir"
    as_postgres="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
$as_postgres "$pg_bin/initdb" -D "$pg_dir/data" -U inbox --auth=trust --no-locale -E UTF8 \
    >"$out/postgres-initdb.log" 2>&1 || { cat "$out/postgres-initdb.log" >&2; exit 1; }
$as_postgres "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
    -o "-k $pg_dir -p 5432 -c listen_addresses=" start >/dev/null
psql -q -h "$pg_dir" -U inbox -d postgres -c "CREATE DATABASE reports"
pg_connection="host=$pg_dir port=5432 user=inbox dbname=reports"

# The inbox workers: one on SQLite, max_workers on PostgreSQL.
start_worker() {
    socket=$1
    shift
    "$build/tools/fenwix-inbox" --listen "$socket" "$@" 2>>"$out/inbox.log" &
    worker_pids="$worker_pids $!"
    tries=0
    while [ ! -S "$socket" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 500 ] || { echo "fenwix-inbox did not start:" >&2; cat "$out/inbox.log" >&2; exit 1; }
        sleep 0.01
    done
}
start_worker "$out/run/sqlite.sock" --store "$out/inbox.db"
upstreams="    upstream inbox_sqlite { server unix:$out/run/sqlite.sock; }"
i=0
while [ "$i" -lt "$max_workers" ]; do
    start_worker "$out/run/postgres-$i.sock" --postgres "$pg_connection"
    i=$((i + 1))
done
report_locations=""
for n in $PG_WORKERS; do
    servers=""
    i=0
    while [ "$i" -lt "$n" ]; do
        servers="$servers server unix:$out/run/postgres-$i.sock max_fails=0;"
        i=$((i + 1))
    done
    upstreams="$upstreams
    upstream inbox_postgres_$n {$servers }"
    report_locations="$report_locations
        location = /report/postgres-$n {
            client_max_body_size 64k;
            include /etc/nginx/fastcgi_params;
            fastcgi_pass inbox_postgres_$n;
        }"
done

user_line=""
if [ "$(id -u)" -eq 0 ]; then
    user_line="user $(id -un) $(id -gn);"
fi

# The site is published for the address nginx listens on: a port taken meanwhile is chosen again.
tries=0
while :; do
    port=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 30000 ))
    "$build/tools/fenwix-publish" --base "http://127.0.0.1:$port" \
        "$here/../tools/publish-sample/catalogue.txt" "$out"
    cp "$out/site/answers/70/1.0.txt" "$out/peer-answer.txt"
    cat > "$out/nginx.conf" <<CONF
daemon on;
worker_processes $NGINX_WORKERS;
$user_line
pid $out/nginx.pid;
error_log $out/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    keepalive_requests 1000000;
    client_body_temp_path $out/temp/body;
    proxy_temp_path $out/temp/proxy;
    fastcgi_temp_path $out/temp/fastcgi;
    uwsgi_temp_path $out/temp/uwsgi;
    scgi_temp_path $out/temp/scgi;
    types { text/html html; application/zip zip; }
    include $out/nginx/fenwix-maps.conf;
$upstreams
    server {
        listen 127.0.0.1:$port;
        root $out/site;
        include $out/nginx/fenwix-update.conf;
        location = /peer {
            default_type text/plain;
            alias $out/peer-answer.txt;
        }
        location = /report/sqlite {
            client_max_body_size 64k;
            include /etc/nginx/fastcgi_params;
            fastcgi_pass inbox_sqlite;
        }$report_locations
    }
}
CONF
    if "$nginx" -p "$out" -c "$out/nginx.conf" 2>>"$out/error.log"; then
        break
    fi
    tries=$((tries + 1))
    [ "$tries" -lt 20 ] || { echo "nginx did not start (see $out/error.log)" >&2; exit 1; }
done
base="http://127.0.0.1:$port"
check="/update?s=701&g=70&v=%31%2E%30&pid=1"

# Both sides must give the same bytes, or the pair measures different work.
curl -sf "$base$check" >"$out/check-answer.txt"
curl -sf "$base/peer" >"$out/peer-served.txt"
cmp -s "$out/check-answer.txt" "$out/peer-served.txt" ||
    { echo "the update check and the peer do not serve the same answer" >&2; exit 1; }
"$build/bench/fenwix_report_body" >"$out/report-body.txt"
export FENWIX_REPORT_BODY="$out/report-body.txt"

# One wrk run: its requests per second, or the reason it does not count.
run_wrk() {
    wrk -t "$WRK_THREADS" -c "$WRK_CONNECTIONS" -d "${DURATION}s" "$@" >"$out/wrk.log" 2>&1 ||
        { cat "$out/wrk.log" >&2; exit 1; }
    if grep -q -e "Non-2xx" -e "Socket errors" "$out/wrk.log"; then
        echo "publisher_bench.sh: wrk saw failures:" >&2
        cat "$out/wrk.log" >&2
        exit 1
    fi
    sed -n 's/^ *\([0-9]*\) requests in .*/\1/p' "$out/wrk.log" >>"$out/completed.txt"
    sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p' "$out/wrk.log"
}

# "min median max" of the rates in file $1, one a line.
summary() {
    sort -n "$1" | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
              printf "%.0f %.0f %.0f\n", v[1], m, v[NR] }'
}

# REPETITIONS runs; prints "min median max" in requests per second.
measure() {
    : >"$out/rates.txt"
    r=0
    while [ "$r" -lt "$REPETITIONS" ]; do
        run_wrk "$@" >>"$out/rates.txt"
        r=$((r + 1))
    done
    summary "$out/rates.txt"
}

row() {
    printf '%-44s %10s %10s %10s\n' "$1" "$2" "$3" "$4"
}

echo "machine: $(nproc) processors, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1)"
echo "wrk: $WRK_THREADS threads, $WRK_CONNECTIONS connections, $REPETITIONS runs of ${DURATION} s;" \
    "nginx: $NGINX_WORKERS worker processes"
echo
row "requests per second" min median max
# One row: label, then wrk's arguments.
line() {
    label=$1
    shift
    rates=$(measure "$@")
    set -- $rates
    row "$label" "$1" "$2" "$3"
}
# The reports wrk saw answered since the last call, as the stores must hold at least as many.
answered() {
    awk '{ n += $1 } END { print n + 0 }' "$out/completed.txt"
    : >"$out/completed.txt"
}
: >"$out/completed.txt"
# The update check and its peer, run by turns so that both sides meet the same load of the
# machine: label, then wrk's options for both. Prints both rows and the ratio of the medians.
pair() {
    label=$1
    shift
    : >"$out/rates-check.txt"
    : >"$out/rates-peer.txt"
    r=0
    while [ "$r" -lt "$REPETITIONS" ]; do
        run_wrk "$@" "$base$check" >>"$out/rates-check.txt"
        run_wrk "$@" "$base/peer" >>"$out/rates-peer.txt"
        r=$((r + 1))
    done
    rates=$(summary "$out/rates-check.txt")
    set -- $rates
    row "update check, $label" "$1" "$2" "$3"
    check_median=$2
    rates=$(summary "$out/rates-peer.txt")
    set -- $rates
    row "  peer: the same bytes as one file" "$1" "$2" "$3"
    ratios="$ratios$(awk -v a="$check_median" -v b="$2" -v l="$label" 'BEGIN {
        printf "update checks per second / the peer'"'"'s (medians), %s: %.2f\n", l, a / b }')
"
}
ratios=""
close="Connection: close"
pair "new connection each" -H "$close"
pair "kept-alive connections"
line "update checks of 2 game sets, 5 versions" -H "$close" -s "$here/wrk/update_versions.lua" \
    "$base"

: >"$out/completed.txt"
line "reports into SQLite (1 worker)" -H "$close" -s "$here/wrk/report_post.lua" \
    "$base/report/sqlite"
posted=$(answered)
stored=$(sqlite3 "$out/inbox.db" "SELECT COUNT(*) FROM reports")
[ "$stored" -ge "$posted" ] ||
    { echo "SQLite holds $stored reports of $posted answered" >&2; exit 1; }
sqlite_bytes=$(sqlite3 "$out/inbox.db" "SELECT (SELECT page_count FROM pragma_page_count()) *
    (SELECT page_size FROM pragma_page_size()) / COUNT(*) FROM reports")
for n in $PG_WORKERS; do
    line "reports into PostgreSQL ($n worker(s))" -H "$close" -s "$here/wrk/report_post.lua" \
        "$base/report/postgres-$n"
done
posted=$(answered)
stored=$(psql -h "$pg_dir" -U inbox -d reports -Atc "SELECT COUNT(*) FROM reports")
[ "$stored" -ge "$posted" ] ||
    { echo "PostgreSQL holds $stored reports of $posted answered" >&2; exit 1; }
postgres_bytes=$(psql -h "$pg_dir" -U inbox -d reports -Atc \
    "SELECT pg_total_relation_size('reports') / COUNT(*) FROM reports")

echo
printf '%s' "$ratios"
echo "every answered report was stored (SQLite and PostgreSQL counted after their runs)"
echo
echo "bytes: report body $(wc -c <"$out/report-body.txt");" \
    "update answer $(wc -c <"$out/check-answer.txt") (with its head" \
    "$(curl -s -o /dev/null -w '%{size_header}' "$base$check") more);" \
    "$(for f in "$out"/site/ads/*.zip; do printf 'ad %s %s, ' "$(basename "$f" .zip)" \
        "$(wc -c <"$f")"; done | sed 's/, $//')"
echo "bytes per stored report, with the index: SQLite $sqlite_bytes, PostgreSQL $postgres_bytes"
