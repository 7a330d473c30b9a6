#!/bin/sh
# The fenwix demo: the development update service, a fresh machine store that points at it, and
# the sample game, whose update check is due.
#
#   demo.sh BUILD_FOLDER OUT_FOLDER
#
# With a display (DISPLAY set and reachable) the player plays. Without one, or with
# FENWIX_DEMO_HEADLESS=1, the demo starts its own Xvfb, plays by itself with xdotool (the front
# dialog's buttons, a round of targets, an error report), saves a screenshot of each step in
# OUT_FOLDER and prints what happened. FENWIX_DEMO_ROUND_SECONDS sets the round's length (20).
# Everything it starts is stopped when it ends.
set -eu

build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$(dirname "$here")
round_seconds=${FENWIX_DEMO_ROUND_SECONDS:-20}

# A fresh run: the store, the ads, the service and the records of the last run go.
rm -rf "$out/service" "$out/ads" "$out/bin" "$out"/*.png "$out"/*.log "$out"/registry.db*
mkdir -p "$out/bin"

pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    "$tools/update-service/serve.sh" stop "$out/service" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say() { printf '== %s\n' "$*"; }

port=$("$tools/update-service/serve.sh" start "$out/service")
say "update service: http://127.0.0.1:$port (nginx, files in $out/service)"

export FENWIX_REGISTRY="$out/registry.db"
"$here/store-reg.sh" "$port" "$out/ads" "$out" /opt/games/2002 >"$out/store.reg"
"$build/tools/fenwix-reg" import "$out/store.reg"
say "machine store: $FENWIX_REGISTRY (Target Practice is game 7001, its check is due)"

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
Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 5>"$out/display.txt" \
    2>"$out/xvfb.log" &
pids="$pids $!"
for _ in $(seq 100); do
    [ -s "$out/display.txt" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$out/display.txt")"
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

# Waits (up to 30 s) until a visible window has exactly this name (a title or a control's text).
window() {
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || { echo "demo: the game ended early" >&2; cat "$out/game.log" >&2; exit 1; }
        sleep 0.1
    done
    echo "demo: no window named '$1' came" >&2
    exit 1
}
click() { xdotool mousemove --window "$(window "$1")" 10 10 click 1; }
shot() { sleep 0.3; import -window root "$out/$1.png"; }
wait_for_log() {
    for _ in $(seq 600); do
        grep -q "$1" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "demo: '$1' never appeared in $2" >&2
    exit 1
}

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
    sleep 0.1
done
shot 03-game
xdotool key --window "$field" space
# A player who looks for the target's red ring and clicks its middle, until the round is over.
end=$(( $(date +%s) + round_seconds - 1 ))
first=1
while [ "$(date +%s)" -lt "$end" ]; do
    box=$(import -window "$field" png:- 2>/dev/null |
        convert png:- -crop 640x440+0+40 +repage -fill black +opaque '#D92626' -format '%@' info:)
    width=${box%%x*}
    rest=${box#*x}
    height=${rest%%+*}
    rest=${rest#*+}
    left=${rest%%+*}
    top=${rest#*+}
    if [ "$width" -gt 10 ] && [ "$width" -lt 80 ]; then
        xdotool mousemove --window "$field" $((left + width / 2)) $((top + 40 + height / 2)) click 1
    fi
    if [ "$first" = 1 ]; then
        shot 04-round
        first=0
    fi
done
wait_for_log "round 1:" "$out/game.log"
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
say "the game said:"
sed 's/^/   /' "$out/game.log"
say "ad page opened after the round:"
sed 's/^/   /' "$out/browser.log" 2>/dev/null || echo "   (none)"
say "error report: $(grep -c 'POST /report' "$out/service/access.log") posted to the report address"
say "screenshots: $out/*.png"
