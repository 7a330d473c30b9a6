#!/bin/sh
# make serve's script: the sample catalogue published signed and served on loopback, answering
# Target Practice's installed version with the update and the latest with none, serving the ads,
# logging each update check, and the report inbox behind nginx at /report with its limits, all
# over HTTPS with a certificate that the folder's test CA signed for 127.0.0.1 and localhost; the
# plain HTTP port serves the update page and nothing else.
# Usage: publish_serve_test.sh BUILD_FOLDER SOURCE_FOLDER OUT_FOLDER
set -eu
build=$1
serve="$2/tools/publish-sample/serve.sh"
out=$(realpath -m "$3")
rm -rf "$out"
trap '"$serve" stop "$out"' EXIT
"$serve" start "$build" "$out" >"$out.txt"
address="https://127.0.0.1:$(cat "$out/port")"
page="http://127.0.0.1:$(cat "$out/page.port")"
ca="$out/tls/ca.pem"
body() {
    curl -sS --fail --cacert "$ca" "$address$1" | tr -d '\r'
}
expect() {
    [ "$1" = "$2" ] || { printf 'FAILED: expected\n%s\ngot\n%s\n' "$2" "$1"; exit 1; }
}
# Waits (up to 10 s) until the file $1 holds the line $2: nginx logs a request after answering.
wait_for_line() {
    for _ in $(seq 100); do
        grep -qxF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    printf 'FAILED: %s never held the line\n%s\nbut\n%s\n' "$1" "$2" "$(cat "$1" 2>/dev/null)"
    exit 1
}

grep -qF "update service: $address/update" "$out.txt" || { cat "$out.txt"; exit 1; }
grep -qF "report inbox: $address/report" "$out.txt" || { cat "$out.txt"; exit 1; }
grep -qF "console: $address/console/" "$out.txt" || { cat "$out.txt"; exit 1; }
grep -qF "public key: $(cat "$out/update.pub")" "$out.txt" || { cat "$out.txt"; exit 1; }
grep -qF "certificate: from the test CA $ca" "$out.txt" || { cat "$out.txt"; exit 1; }
grep -qF "update page: $page/update-page.html" "$out.txt" || { cat "$out.txt"; exit 1; }

expect "$(body '/update?s=701&g=70&v=%31%2E%30&pid=1' | head -4)" "CheckDownloadableUpdate
true
1.1
2"
expect "$(body '/update?s=701&g=70&v=%31%2E%31&pid=1' | sed -n '2p;5,7p')" "false
11
2001 2002
$address/ads/11.zip"
curl -sS --fail --cacert "$ca" -o "$out/fetched.zip" "$address/ads/12.zip"
cmp "$out/fetched.zip" "$out/site/ads/12.zip"
expect "$(curl -s --cacert "$ca" -o /dev/null -w '%{http_code}' "$address/update?g=71&v=1.0")" 404

# The certificate is checked: without the CA nothing trusts it; with it, both of its names do.
if curl -s -o /dev/null "$address/update?s=701&g=70&v=%31%2E%30&pid=1"; then
    echo "FAILED: the site's certificate was trusted without the test CA"
    exit 1
fi
expect "$(curl -sS --fail --cacert "$ca" \
    "https://localhost:$(cat "$out/port")/update?s=701&g=70&v=%31%2E%31&pid=1" | head -1 | tr -d '\r')" \
    CheckDownloadableUpdate
expect "$(stat -c %a "$out/tls/ca.key")" 600
# Plain HTTP: the update page, which the player's browser opens, and nothing a game uses.
expect "$(curl -sS --fail "$page/update-page.html" | grep -c 'Game set 70: version 1.1')" 1
for path in '/update?s=701&g=70&v=%31%2E%30&pid=1' /ads/12.zip /console/ /console/api/reports; do
    expect "$(curl -s -o /dev/null -w '%{http_code}' "$page$path")" 404
done
expect "$(curl -s -o /dev/null -w '%{http_code}' --data 'data=plain' "$page/report")" 404

# Signed with the folder's key, for the game set and version asked, archives and all.
for row in "70 1.0 %31%2E%30" "70 1.1 %31%2E%31" "70 0.5 %30%2E%35" "20 3.2 %33%2E%32"; do
    set -- $row
    SSL_CERT_FILE="$ca" "$build/tools/fenwix-sign" verify --key "$out/update.pub" --game-set "$1" --version "$2" \
        "$address/update?s=1&g=$1&v=$3&pid=1" >"$out/verify.txt" ||
        { echo "FAILED: game set $1 version $2:"; cat "$out/verify.txt"; exit 1; }
done
# The key and the CA stay with the folder: a second start signs with the same key, and clients
# given the CA go on trusting the new certificate.
first_key=$(cat "$out/update.pub")
first_ca=$(cat "$ca")
"$serve" start "$build" "$out" >/dev/null
address="https://127.0.0.1:$(cat "$out/port")"
page="http://127.0.0.1:$(cat "$out/page.port")"
expect "$(cat "$out/update.pub")" "$first_key"
expect "$(cat "$ca")" "$first_ca"

# Each update check is logged, and nothing else is (the plain port's refusal neither).
curl -sS --fail --cacert "$ca" -o /dev/null "$address/update?s=701&g=70&v=%31%2E%30&pid=1"
curl -s -o /dev/null "$page/update?s=701&g=71&v=%39&pid=1"
curl -sS --fail --cacert "$ca" -o /dev/null "$address/ads/11.zip?g=70&v=1.0"
wait_for_line "$out/access.log" "https GET /ads/11.zip?g=70&v=1.0 HTTP/1.1 200"
grep -q ' 70 %31%2E%30$' "$out/checks.log" ||
    { echo "FAILED: the update check is not in checks.log:"; cat "$out/checks.log"; exit 1; }
expect "$(grep -vc '^[0-9T:+-]* 70 %31%2E%3[01]$\|^[0-9T:+-]* 20 %33%2E%32$\|^[0-9T:+-]* 70 %30%2E%35$\|^[0-9T:+-]* 71 1.0$' "$out/checks.log")" 0

# A report is stored in the inbox; one over the size limit is refused by nginx.
expect "$(curl -sS --fail --cacert "$ca" --data-urlencode 'data=Orvak debug report
product: 70' "$address/report")" "report 1 stored"
expect "$(sqlite3 "$out/inbox.db" "SELECT id, product FROM reports")" "1|70"
head -c 70000 /dev/zero | tr '\0' a >"$out/big.txt"
expect "$(curl -s --cacert "$ca" -o /dev/null -w '%{http_code}' --data-urlencode "data@$out/big.txt" \
    "$address/report")" 413
# A flood from one address meets the rate limit; what got through is stored.
codes=$(for i in $(seq 20); do
    curl -s --cacert "$ca" -o /dev/null -w '%{http_code}\n' --data "data=flood$i" "$address/report"
done | sort | uniq -c | tr -s ' ')
case "$codes" in
    *" 429"*) ;;
    *) echo "FAILED: no post of twenty was refused for its rate: $codes"; exit 1 ;;
esac
stored=$(printf '%s\n' "$codes" | sed -n 's/^ *\([0-9]*\) 200$/\1/p')
expect "$(sqlite3 "$out/inbox.db" "SELECT COUNT(*) FROM reports WHERE CAST(raw AS TEXT) LIKE 'flood%'")" "${stored:-0}"

"$serve" stop "$out"
[ ! -f "$out/nginx.pid" ] && [ ! -f "$out/inbox.pid" ] || { echo "FAILED: stop left pid files"; exit 1; }
expect "$(curl -s --cacert "$ca" -o /dev/null -w '%{http_code}' "$address/update?g=70&v=1.0" || true)" 000
echo "served at $address: signed answers, ads, the checks' log, the inbox and its limits as expected"
