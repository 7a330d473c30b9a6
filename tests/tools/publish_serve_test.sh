#!/bin/sh
# make serve's script: the sample catalogue published and served on loopback, answering Target
# Practice's installed version with the update and the latest with none, and serving the ads.
# Usage: publish_serve_test.sh BUILD_FOLDER SOURCE_FOLDER OUT_FOLDER
set -eu
build=$1
serve="$2/tools/publish-sample/serve.sh"
out=$(realpath -m "$3")
rm -rf "$out"
trap '"$serve" stop "$out"' EXIT
address=$("$serve" start "$build" "$out")
body() {
    curl -sS --fail "$address$1" | tr -d '\r'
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
curl -sS --fail -o "$out/fetched.zip" "$address/ads/12.zip"
cmp "$out/fetched.zip" "$out/site/ads/12.zip"
expect "$(curl -s -o /dev/null -w '%{http_code}' "$address/update?g=71&v=1.0")" 404
echo "served at $address: answers, ads and refusal as expected"
