#!/bin/sh
# The publisher's half on loopback, for development and the demos: the sample catalogue published
# by fenwix-publish with its answers signed, served by nginx with the routing the tool wrote, and
# the report inbox (fenwix-inbox, a FastCGI worker) behind nginx at /report, with its console
# (tools/report-inbox/console/ and the worker's API at /console/api/) for 127.0.0.1 alone.
#
#   serve.sh start BUILD FOLDER   publishes into FOLDER, starts the inbox and nginx, prints the
#                                 addresses (and writes nginx's HTTPS port into FOLDER/port and
#                                 its plain HTTP port into FOLDER/page.port)
#   serve.sh stop FOLDER          stops nginx and the inbox
#
# Everything is served over HTTPS, as a publisher's service would be: the answers (published with
# an https:// base, so they name the ads' archives at https:// addresses), the archives, /report
# and the console. The certificate, for IP:127.0.0.1 and DNS:localhost, comes from a test CA made
# once for FOLDER and kept across restarts (test-ca.sh, in FOLDER/tls: ca.key the caller's alone;
# ca.pem, what a client must trust: curl --cacert, a game's "updateca"). A plain HTTP port stays
# for the update page alone: the game opens it in the player's own browser, which does not trust
# the test CA; nothing a game sends or verifies goes over it.
#
# FOLDER holds everything: the key pair made once for it with fenwix-sign keygen (update.key,
# the secret key, the caller's alone; update.pub, the public key games are given as "updatekey"),
# the site and routing, nginx's configuration and logs (access.log, each request with its
# scheme; checks.log, one line per update check: time, game set, version, which the worker reads
# for the console), the certificates (tls/), the inbox's socket, store (inbox.db, SQLite) and log
# (inbox.log). Nothing outside it is written; nginx and the inbox run as the calling user.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
console="$(dirname "$here")/report-inbox/console"
command=${1:-}
usage() {
    echo "usage: serve.sh start BUILD FOLDER | serve.sh stop FOLDER" >&2
    exit 2
}
nginx=/usr/sbin/nginx
[ -x "$nginx" ] || nginx=nginx
catalogue="$here/catalogue.txt"
# Signed answers hold for a day, as the answers of a site published daily.
lifetime=86400

# Stops the process whose id the file $1 holds, and waits until it has ended.
stop_pid() {
    [ -f "$1" ] || return 0
    pid=$(cat "$1")
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$1"
}

stop() {
    stop_pid "$1/nginx.pid"
    stop_pid "$1/inbox.pid"
}

case "$command" in
    stop)
        [ $# -eq 2 ] || usage
        stop "$2"
        exit 0
        ;;
    start)
        [ $# -eq 3 ] || usage
        ;;
    *)
        usage
        ;;
esac

build=$(cd "$2" && pwd)
mkdir -p "$3"
folder=$(cd "$3" && pwd)
stop "$folder"
mkdir -p "$folder/temp"

socket="$folder/inbox.sock"
# A unix socket's path has room for 107 bytes.
if [ "${#socket}" -gt 107 ]; then
    echo "serve.sh: the folder's path is too long for the inbox's socket: $socket" >&2
    exit 1
fi

"$here/test-ca.sh" "$folder/tls"
if [ ! -f "$folder/update.key" ]; then
    "$build/tools/fenwix-sign" keygen "$folder/update" >/dev/null
fi

# The inbox in the background, with nothing of the caller's output open: a caller that reads
# this script's output to its end is not kept waiting by it.
rm -f "$socket"
"$build/tools/fenwix-inbox" --listen "$socket" --store "$folder/inbox.db" \
    --checks-log "$folder/checks.log" </dev/null >>"$folder/inbox.log" 2>&1 &
echo $! >"$folder/inbox.pid"
for _ in $(seq 100); do
    [ -S "$socket" ] && break
    if ! kill -0 "$(cat "$folder/inbox.pid")" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ ! -S "$socket" ]; then
    echo "serve.sh: the report inbox did not start:" >&2
    cat "$folder/inbox.log" >&2
    stop "$folder"
    exit 1
fi

# nginx run by root drops to the account "user" names: keep it the caller's own.
user_line=""
if [ "$(id -u)" -eq 0 ]; then
    user_line="user $(id -un) $(id -gn);"
fi

# The update checks' log matches the request's own path: try_files changes \$uri to the
# answer's file. The servlet is the catalogue's (/update when it names none).
servlet=$(sed -n 's/^[[:space:]]*servlet[[:space:]]\{1,\}\([^[:space:]#]*\).*/\1/p' "$catalogue" |
    tail -n 1)
servlet_pattern=$(printf '%s' "${servlet:-/update}" | sed 's/[.]/\\./g')

tries=0
while :; do
    port=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 30000 ))
    page_port=$((port + 1))
    "$build/tools/fenwix-publish" --base "https://127.0.0.1:$port" --key "$folder/update.key" \
        --lifetime "$lifetime" "$catalogue" "$folder"
    cat > "$folder/nginx.conf" <<CONF
daemon on;
worker_processes 1;
$user_line
pid $folder/nginx.pid;
error_log $folder/error.log notice;
events { worker_connections 64; }
http {
    log_format requests '\$scheme \$request \$status';
    log_format fenwix_checks '\$time_iso8601 \$arg_g \$arg_v';
    map \$request_uri \$fenwix_check {
        default 0;
        "~^$servlet_pattern(?:\\?|\$)" 1;
    }
    access_log $folder/access.log requests;
    client_body_temp_path $folder/temp/body;
    proxy_temp_path $folder/temp/proxy;
    fastcgi_temp_path $folder/temp/fastcgi;
    uwsgi_temp_path $folder/temp/uwsgi;
    scgi_temp_path $folder/temp/scgi;
    types { text/html html; text/css css; application/zip zip; }
    # docs/REPORT_INBOX.md: a report a second from one address, with room for a burst of ten.
    limit_req_zone \$binary_remote_addr zone=reports:1m rate=1r/s;
    include $folder/nginx/fenwix-maps.conf;
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $folder/tls/server.pem;
        ssl_certificate_key $folder/tls/server.key;
        access_log $folder/access.log requests;
        access_log $folder/checks.log fenwix_checks if=\$fenwix_check;
        root $folder/site;
        include $folder/nginx/fenwix-update.conf;
        location = /report {
            client_max_body_size 64k;
            limit_req zone=reports burst=10 nodelay;
            limit_req_status 429;
            include /etc/nginx/fastcgi_params;
            fastcgi_pass unix:$socket;
        }
        # The console reads every report: the machine's own browser alone.
        location /console/ {
            alias $console/;
            allow 127.0.0.1;
            deny all;
        }
        location /console/api/ {
            allow 127.0.0.1;
            deny all;
            include /etc/nginx/fastcgi_params;
            fastcgi_pass unix:$socket;
        }
    }
    # The update page for the player's browser, and nothing else, over plain HTTP.
    server {
        listen 127.0.0.1:$page_port;
        root $folder/site;
        location = /update-page.html { }
        location / { return 404; }
    }
}
CONF
    if "$nginx" -p "$folder" -c "$folder/nginx.conf" 2>>"$folder/error.log"; then
        break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ]; then
        echo "serve.sh: nginx did not start (see $folder/error.log)" >&2
        stop "$folder"
        exit 1
    fi
done
echo "$port" >"$folder/port"
echo "$page_port" >"$folder/page.port"
address="https://127.0.0.1:$port"
echo "update service: $address/update (e.g. ?s=701&g=70&v=%31%2E%30&pid=1)"
echo "report inbox: $address/report (reports stored in $folder/inbox.db)"
echo "console: $address/console/ (from this machine alone)"
echo "certificate: from the test CA $folder/tls/ca.pem (curl --cacert, the games' updateca)"
echo "update page: http://127.0.0.1:$page_port/update-page.html (plain HTTP, for the player's browser)"
echo "public key: $(cat "$folder/update.pub") ($folder/update.pub, the games' updatekey)"
