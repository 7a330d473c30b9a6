#!/bin/sh
# The development update service: Debian's nginx on loopback, serving what a game's update check
# asks for (the answer at /update), the ad archives it announces (/ads/<id>.zip, built here with
# zip from ads/<id>/), the update page, and a report address that takes error reports.
#
#   serve.sh start FOLDER   builds the site in FOLDER, starts nginx, prints the HTTP port
#   serve.sh stop FOLDER    stops that nginx
#
# Everything is served over HTTPS on a second port, written to FOLDER/https.port, with a
# certificate for 127.0.0.1 and localhost from a test CA made once for FOLDER (test-ca.sh:
# FOLDER/tls/ca.pem is what games are given as "updateca"). An answer asked for over HTTPS names
# its ads' archives at https:// addresses; one asked for over plain HTTP, http:// ones. Plain
# HTTP stays for what cannot trust the test CA: the update page, which the player's browser
# opens, and the games and tools that are not given the CA. The access log names each request's
# scheme.
#
# The answer is signed as docs/SIGNED-ANSWERS.md describes, with standard tools only (openssl,
# sha256sum, stat, date, base64), for each game set of SIGNED_GAME_SETS and every version, for a
# day: a game asking for one of them (its g=) gets the answer signed for it, any other game the
# answer without a block. The key pair is made once for FOLDER: update.key, the secret key
# (readable by the caller alone), and update.pub, the public key that games are given (the
# "updatekey" value) in base64.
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
# The demo store's games: Target Practice (70) and the other game (20).
SIGNED_GAME_SETS="70 20"
LIFETIME_SECONDS=86400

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
"$here/test-ca.sh" "$folder/tls"

key="$folder/update.key"
if [ ! -f "$key" ]; then
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$key")
fi
openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 >"$folder/update.pub"

cr=$(printf '\r')
# Appends the block for game set $2 to the answer $1 and signs everything before the last line.
sign_answer() {
    {
        printf 'SignedAnswer 1\r\n'
        printf 'gameset %s\r\n' "$2"
        printf 'version *\r\n'
        printf 'expires %s\r\n' "$(($(date +%s) + LIFETIME_SECONDS))"
        for archive in "$site"/ads/*.zip; do
            grep -q "/ads/$(basename "$archive")$cr\$" "$1" || continue
            printf 'ad %s %s %s\r\n' "$(basename "$archive" .zip)" "$(stat -c %s "$archive")" \
                "$(sha256sum "$archive" | cut -d ' ' -f 1)"
        done
    } >>"$1"
    signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$1" | base64 -w 0)
    printf 'signature %s\r\n' "$signature" >>"$1"
}

# nginx run by root drops to the account "user" names: keep it the caller's own.
user_line=""
if [ "$(id -u)" -eq 0 ]; then
    user_line="user $(id -un) $(id -gn);"
fi

tries=0
while :; do
    port=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 20000 + 30000 ))
    tls_port=$((port + 1))
    # The answers by scheme and game set: update and update-<set> over HTTP, update.tls and
    # update-<set>.tls over HTTPS.
    answers="\"~^https:\" /update.tls;"
    for scheme in http https; do
        if [ "$scheme" = https ]; then base="https://127.0.0.1:$tls_port" suffix=.tls
        else base="http://127.0.0.1:$port" suffix=""; fi
        sed "s|@BASE@|$base|" "$here/answer.txt" | sed 's/$/\r/' > "$site/update$suffix"
        for set in $SIGNED_GAME_SETS; do
            cp "$site/update$suffix" "$site/update-$set$suffix"
            sign_answer "$site/update-$set$suffix" "$set"
            answers="$answers $scheme:$set /update-$set$suffix;"
        done
    done
    cat > "$folder/nginx.conf" <<EOF
daemon on;
worker_processes 1;
$user_line
pid $folder/nginx.pid;
error_log $folder/error.log notice;
events { worker_connections 64; }
http {
    log_format requests '\$scheme \$request \$status';
    access_log $folder/access.log requests;
    client_body_temp_path $folder/temp/body;
    proxy_temp_path $folder/temp/proxy;
    fastcgi_temp_path $folder/temp/fastcgi;
    uwsgi_temp_path $folder/temp/uwsgi;
    scgi_temp_path $folder/temp/scgi;
    types { text/html html; text/css css; application/zip zip; }
    map \$scheme:\$arg_g \$answer { default /update; $answers }
    server {
        listen 127.0.0.1:$port;
        listen 127.0.0.1:$tls_port ssl;
        ssl_certificate $folder/tls/server.pem;
        ssl_certificate_key $folder/tls/server.key;
        root $site;
        location = /update { default_type text/plain; try_files \$answer =404; }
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
echo "$tls_port" >"$folder/https.port"
echo "$port"
