#!/bin/sh
# make serve's script: the sample catalogue published and served on loopback, answering Target
# Practice's installed version with the update and the latest with none, and serving the ads,
# over HTTPS alone with a certificate that the folder's test CA signed for 127.0.0.1.
# Usage: publish_serve_test.sh BUILD_FOLDER SOURCE_FOLDER OUT_FOLDER
set -eu
build=$1
serve="$2/tools/publish-sample/serve.sh"
out=$(realpath -m "$3")
rm -rf "$out"
trap '"$serve" stop "$out"' EXIT
address=$("$serve" start "$build" "$out")
ca="$out/tls/ca.pem"
case "$address" in https://127.0.0.1:*) ;; *) echo "FAILED: not an https address: $address"; exit 1;; esac
body() {
    curl -sS --fail --cacert "$ca" "$address$1" | tr -d '\r'
}
expect() {
    [ "$1" = "$2" ] || { printf 'FAILED: expected\n%s\ngot\n%s\n' "$2" "$1"; exit 1; }
}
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
expect "$(curl -sS --cacert "$ca" -d text "$address/report")" "report received"
# The certificate is checked: without the CA nothing trusts it, and its name is the address's.
if curl -s -o /dev/null "$address/update?s=701&g=70&v=%31%2E%30&pid=1"; then
    echo "FAILED: the site's certificate was trusted without the test CA"; exit 1
fi
port=${address##*:}
expect "$(curl -sS --fail --cacert "$ca" "https://localhost:$port/update?s=701&g=70&v=%31%2E%31&pid=1" | sed -n 1p | tr -d '\r')" CheckDownloadableUpdate
# The CA's key stays the owner's, and a second start keeps the CA that clients were given.
expect "$(stat -c %a "$out/tls/ca.key")" 600
before=$(cat "$ca")
"$serve" start "$build" "$out" >/dev/null
expect "$(cat "$ca")" "$before"
echo "served at $address: answers, ads and refusal as expected"
