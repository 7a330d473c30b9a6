#!/bin/sh
# The sample catalogue published and served on loopback: fenwix-publish writes the site for the
# address nginx listens on, and nginx serves it with the routing the tool wrote, as a publisher's
# server would, plus a report address that takes error reports.
#
#   serve.sh start BUILD FOLDER   publishes into FOLDER, starts nginx, prints the address
#   serve.sh stop FOLDER          stops that nginx
#
# The site is served over HTTPS alone, as a publisher's would be: the certificate, for 127.0.0.1
# and localhost, comes from a test CA made once for FOLDER (../update-service/test-ca.sh), whose
# certificate FOLDER/tls/ca.pem is what a client must trust (curl --cacert, a game's "updateca").
# No plain HTTP port is opened: every client of this site can be given that file.
#
# Nothing outside FOLDER is written; nginx runs as the calling user.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
command=${1:-}
usage() {
    echo "usage: serve.sh start BUILD FOLDER | serve.sh stop FOLDER" >&2
    exit 2
}
nginx=/usr/sbin/nginx
[ -x "$nginx" ] || nginx=nginx

stop() {
    if [ -f "$1/nginx.pid" ]; then
        kill "$(cat "$1/nginx.pid")" 2>/dev/null || true
        rm -f "$1/nginx.pid"
    fi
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

publish=$(cd "$2" && pwd)/tools/fenwix-publish
mkdir -p "$3"
folder=$(cd "$3" && pwd)
stop "$folder"
mkdir -p "$folder/temp"
"$here/../update-service/test-ca.sh" "$folder/tls"

# nginx run by root drops to the account "user" names: keep it the caller's own.
user_line=""
if [ "$(id -u)" -eq 0 ]; then
    user_line="user $(id -un) $(id -gn);"
fi

tries=0
while :; do
    port=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 30000 ))
    "$publish" --base "https://127.0.0.1:$port" "$here/catalogue.txt" "$folder"
    cat > "$folder/nginx.conf" <<CONF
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
    include $folder/nginx/fenwix-maps.conf;
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $folder/tls/server.pem;
        ssl_certificate_key $folder/tls/server.key;
        root $folder/site;
        include $folder/nginx/fenwix-update.conf;
        location = /report { return 200 "report received\n"; }
    }
}
CONF
    if "$nginx" -p "$folder" -c "$folder/nginx.conf" 2>>"$folder/error.log"; then
        break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ]; then
        echo "serve.sh: nginx did not start (see $folder/error.log)" >&2
        exit 1
    fi
done
echo "https://127.0.0.1:$port"
