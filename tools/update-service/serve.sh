#!/bin/sh
# The development update service: Debian's nginx on loopback, serving what a game's update check
# asks for (the answer at /update), the ad archives it announces (/ads/<id>.zip, built here with
# zip from ads/<id>/), the update page, and a report address that takes error reports.
#
#   serve.sh start FOLDER   builds the site in FOLDER, starts nginx, prints the port
#   serve.sh stop FOLDER    stops that nginx
#
# Nothing outside FOLDER is written; nginx runs as the calling user.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
command=${1:-}
folder=${2:-}
if [ -z "$command" ] || [ -z "$folder" ]; then
    echo "usage: serve.sh start|stop FOLDER" >&2
    exit 2
fi
nginx=/usr/sbin/nginx
[ -x "$nginx" ] || nginx=nginx

stop() {
    if [ -f "$folder/nginx.pid" ]; then
        kill "$(cat "$folder/nginx.pid")" 2>/dev/null || true
        rm -f "$folder/nginx.pid"
    fi
}

if [ "$command" = stop ]; then
    stop
    exit 0
fi
[ "$command" = start ] || { echo "serve.sh: unknown command $command" >&2; exit 2; }

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
site="$folder/site"
rm -rf "$site"
mkdir -p "$site/ads" "$folder/temp"
for ad in "$here"/ads/*/; do
    id=$(basename "$ad")
    (cd "$ad" && zip -q -r "$site/ads/$id.zip" .)
done
cp "$here/update-page.html" "$site/"

# nginx run by root drops to the account "user" names: keep it the caller's own.
user_line=""
if [ "$(id -u)" -eq 0 ]; then
    user_line="user $(id -un) $(id -gn);"
fi

tries=0
while :; do
    port=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 30000 ))
    sed "s|@BASE@|http://127.0.0.1:$port|" "$here/answer.txt" | sed 's/$/\r/' > "$site/update"
    cat > "$folder/nginx.conf" <<EOF
daemon on;
worker_processes 1;
$user_line
pid $folder/nginx.pid;
error_log $folder/error.log notice;
events { worker_connections 64; }
http {
    log_format requests '\$request \$status';
    access_log $folder/access.log requests;
    client_body_temp_path $folder/temp/body;
    proxy_temp_path $folder/temp/proxy;
    fastcgi_temp_path $folder/temp/fastcgi;
    uwsgi_temp_path $folder/temp/uwsgi;
    scgi_temp_path $folder/temp/scgi;
    types { text/html html; text/css css; application/zip zip; }
    server {
        listen 127.0.0.1:$port;
        root $site;
        location = /update { default_type text/plain; }
        location = /report { return 200 "report received\n"; }
    }
}
EOF
    if "$nginx" -p "$folder" -c "$folder/nginx.conf" 2>>"$folder/error.log"; then
        break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ]; then
        echo "serve.sh: nginx did not start (see $folder/error.log)" >&2
        exit 1
    fi
done
echo "$port"
