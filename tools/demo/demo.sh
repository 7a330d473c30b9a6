#!/bin/sh
# The fenwix demo: the publisher's half on loopback (the sample catalogue published signed and
# served by nginx over HTTPS, and the report inbox behind it), a fresh machine store that points
# at it, the games trusting the service's test CA alone, and the sample game, whose update check
# is due.
#
#   demo.sh BUILD_FOLDER OUT_FOLDER
#
# With a display (DISPLAY set and reachable) the player plays. Without one, or with
# FENWIX_DEMO_HEADLESS=1, the demo starts its own Xvfb, plays by itself with xdotool (the front
# dialog's buttons, a round of targets, an error report), saves a screenshot of each step in
# OUT_FOLDER and prints what happened. FENWIX_DEMO_ROUND_SECONDS sets the round's length (20).
# Everything it starts is stopped when it ends.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/play.sh"

# A fresh run: the store, the ads, the service and the records of the last run go.
rm -rf "$out/service" "$out/ads" "$out/bin" "$out"/*.png "$out"/*.log "$out"/registry.db*
mkdir -p "$out/bin"

cleanup() {
    stop_started
    "$serve" stop "$out/service" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_service

export FENWIX_REGISTRY="$out/registry.db"
key=$(cat "$out/service/update.pub")
"$here/store-reg.sh" "$port" "$ca" "$page_port" "$out/ads" "$out" /opt/games/2002 "$key" \
    >"$out/store.reg"
"$build/tools/fenwix-reg" import "$out/store.reg"
say "machine store: $FENWIX_REGISTRY (Target Practice is game 7001, its check is due)"
say "the games ask over TLS (updatetls 1) and trust the demo's CA alone: updateca $ca"
say "the service signs its answers; the store gives the games its public key: updatekey $key"

game="$build/tools/fenwix-sample-game"
headless=${FENWIX_DEMO_HEADLESS:-0}
if [ "$headless" != 1 ] && { [ -z "${DISPLAY:-}" ] || ! xdotool getdisplaygeometry >/dev/null 2>&1; }; then
    headless=1
fi

if [ "$headless" != 1 ]; then
    say "playing on $DISPLAY: the front dialog comes first"
    "$game" --round-seconds "$round_seconds"
    exit 0
fi

# Headless: a private X server, and a browser stand-in that records the pages fenwix opens.
start_xvfb
cat > "$out/bin/chromium" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$out/browser.log"
EOF
chmod +x "$out/bin/chromium"
export PATH="$out/bin:$PATH"
say "no display to play on: playing by itself on Xvfb $DISPLAY"

"$game" --round-seconds "$round_seconds" --player demo > "$out/game.log" 2>&1 &
game_pid=$!
pids="$pids $game_pid"

click() { xdotool mousemove --window "$(window "$1")" 10 10 click 1; }

window "Welcome to Target Practice" >/dev/null
window "Check for updates" >/dev/null
shot 01-front-dialog
click "Check for updates"
window "Update page" >/dev/null
result=$(xdotool getwindowname "$(xdotool search --onlyvisible --name '^Version' | head -n 1)")
shot 02-update-found
click "Continue"

field=""
for _ in $(seq 300); do
    field=$(xdotool search --onlyvisible --classname '^TargetPractice$' 2>/dev/null | head -n 1) || true
    [ -n "$field" ] && break
    game_runs
    sleep 0.1
done
shot 03-game
play_round "$field"
shot 05-high-scores

xdotool key --window "$field" e
window "Target Practice: something went wrong" >/dev/null
shot 06-error-report
xdotool key Return
wait_for_log "POST /report" "$out/service/access.log"
# The game quits on the key press, so sending the release can no longer find its window.
xdotool key --window "$field" Escape 2>/dev/null || true
wait "$game_pid" || true

say "front dialog: $result"
say "ads unpacked into $out/ads:"
for ad in "$out"/ads/*/; do
    [ -d "$ad" ] && printf '   %s: %s\n' "$(basename "$ad")" "$(ls "$ad" | tr '\n' ' ')"
done
say "ads registered in the store:"
"$build/tools/fenwix-reg" export 'HKLM\SOFTWARE\Orvak\ads' | sed -n 's/^\[.*\\ads\\\(.*\)\]$/   ad \1/p;s/^"gameids"="\(.*\)"$/     names games \1/p'
signed_summary "$("$build/tools/fenwix-reg" export 'HKLM\SOFTWARE\Orvak\ads')"
tls_summary "$out/service/access.log"
say "the publisher's check of the served answer (fenwix-sign verify):"
# The tool trusts the system's roots, which SSL_CERT_FILE replaces with the demo's CA here alone.
SSL_CERT_FILE="$ca" "$build/tools/fenwix-sign" verify --key "$out/service/update.pub" \
    --game-set 70 --version 1.0 "https://127.0.0.1:$port/update?s=701&g=70&v=%31%2E%30&pid=1" |
    sed 's/^/   /' || true
say "the game said:"
sed 's/^/   /' "$out/game.log"
say "ad page opened after the round:"
sed 's/^/   /' "$out/browser.log" 2>/dev/null || echo "   (none)"
report_summary
say "screenshots: $out/*.png"
