#!/bin/sh
# A demo from start to end, make demo's headless path for a Linux build and make demo-windows for
# a Windows one: the update check, with the service's public key in the store, finds 1.1 and
# brings both ads (so the signed answer and both archives were verified), the round is played and
# scored, the ad shown is the one that names no installed game, the error report is stored in the
# report inbox and shown in the console with the game's update check, all of it over HTTPS with
# the service's certificate checked against the demo's CA alone, every step left its screenshot,
# and nothing the demo started still runs.
# Usage: demo_test.sh BUILD_FOLDER SOURCE_FOLDER OUT_FOLDER
set -eu
build=$1
source=$2
out=$(realpath -m "$3")
log="$out.log"
rm -rf "$out"
if [ -f "$build/fenwix.dll" ]; then
    demo="$source/tools/demo/demo-windows.sh"
    dialog="== front dialog: the update service announced version 1.1"
    page="Navigate Z:$(printf '%s' "$out" | tr / '\\')\\ads\\12\\index.html?gamesetid=70&r="
    shots="01-front-dialog 02-update-found 03-game 04-round 05-ad 06-high-scores 07-error-report"
else
    demo="$source/tools/demo/demo.sh"
    dialog="== front dialog: Version 1.1 of Target Practice is available."
    page="file://$out/ads/12/index.html?gamesetid=70&r="
    shots="01-front-dialog 02-update-found 03-game 04-round 05-high-scores 06-error-report"
fi
FENWIX_DEMO_HEADLESS=1 FENWIX_DEMO_ROUND_SECONDS=5 "$demo" "$build" "$out" >"$log" 2>&1 ||
    { cat "$log"; echo "demo failed"; exit 1; }
cat "$log"
expect() {
    grep -qF -- "$1" "$log" || { echo "FAILED: the demo did not say: $1"; exit 1; }
}
expect "$dialog"
expect "   ad 11"
expect "     names games 2001 2002"
expect "   ad 12"
expect "== signatures: the update answer and the archives of ads 11 and 12 were verified with the service's key"
grep -q "round 1: [0-9]* targets hit" "$log" || { echo "FAILED: no round was scored"; exit 1; }
expect "$page"
expect "== HTTPS: 1 update check, 2 ad archives, 1 error report over TLS, the service's certificate checked against the demo's CA alone (updateca); the game's requests over plain HTTP: 0"
expect "== error report: stored in the inbox as report 1 (game set 70)"
# The game's update check, and on Linux the publisher's own check of the answer after it.
grep -q "^== update checks of game set 70 in the console: [12] of version 1\.0$" "$log" ||
    { echo "FAILED: the console does not count the update checks of version 1.0"; exit 1; }
if grep -q "ads.11.index.html" "$log"; then
    echo "FAILED: ad 11 names an installed game and must not be shown"
    exit 1
fi
for shot in $shots; do
    [ -s "$out/$shot.png" ] || { echo "FAILED: no screenshot $shot"; exit 1; }
done
[ -z "$(pgrep -f "$out/service/nginx.conf" || true)" ] || { echo "FAILED: nginx still runs"; exit 1; }
[ -z "$(pgrep -f "$out/service/inbox.sock" || true)" ] || { echo "FAILED: the inbox still runs"; exit 1; }
echo "demo ran end to end"
