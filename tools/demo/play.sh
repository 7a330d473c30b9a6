# What both demos share: their arguments (BUILD_FOLDER OUT_FOLDER) and, once the game runs on an
# X display (Linux's own windows, or Wine's), finding windows by name, screenshots, waiting for a
# log line, and a player who clicks the targets. Sourced by demo.sh and demo-windows.sh with
# their arguments and here (their folder) set; they set game_pid once the game runs.

build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
tools=$(dirname "$here")
serve="$tools/publish-sample/serve.sh"
# The Linux build whose tools run the publisher's half (fenwix-publish, fenwix-sign, fenwix-inbox):
# the demo's own build on Linux; for a Windows build, FENWIX_TOOLS_BUILD, or else the source
# tree's build/ that make build makes.
if [ -f "$build/fenwix.dll" ]; then
    tools_build=$(cd "${FENWIX_TOOLS_BUILD:-$(dirname "$tools")/build}" && pwd)
else
    tools_build=$build
fi
round_seconds=${FENWIX_DEMO_ROUND_SECONDS:-20}
game_log="$out/game.log"
# What the demo starts, stopped by stop_started.
pids=""

# Stops what the demo started and waits until each has ended: an X server still on its way out
# would remove its display's socket from under a new server that took the same number.
stop_started() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
}

say() { printf '== %s\n' "$*"; }

# Starts the publisher's half in $out/service and sets port to nginx's HTTPS port, page_port to
# its plain HTTP port (the update page's) and ca to the service's test CA: the sample catalogue
# published and signed with the folder's key (update.pub is its public key), and the inbox.
start_service() {
    "$serve" start "$tools_build" "$out/service" >"$out/service.txt"
    port=$(cat "$out/service/port")
    page_port=$(cat "$out/service/page.port")
    ca="$out/service/tls/ca.pem"
    say "update service: https://127.0.0.1:$port/update (nginx, the sample catalogue published in $out/service), its certificate from the demo's CA $ca"
    say "report inbox: https://127.0.0.1:$port/report (fenwix-inbox, its store $out/service/inbox.db)"
    say "update page: http://127.0.0.1:$page_port/update-page.html (plain HTTP: the player's browser does not trust the demo's CA)"
}

# Where the game's error report went and what its update check told the publisher, as the
# publisher's console shows them (its data, /console/api/): the worker answers a report only once
# it is committed, and the game has had its answer.
report_summary() {
    console="https://127.0.0.1:$port/console/"
    reports=$(curl -sf --cacert "$ca" "${console}api/reports" |
        sed -n 's/.*"gameSet":"\([0-9]*\)","reports":\([0-9]*\).*"latest":\[{"id":\([0-9]*\).*/\2 \1 \3/p')
    set -- $reports
    if [ "${1:-}" = 1 ] && [ "${2:-}" = 70 ]; then
        say "error report: stored in the inbox as report $3 (game set 70), shown in the console at $console"
    else
        say "error report: NOT shown in the console as one report of game set 70 (it shows: ${reports:-nothing})"
    fi
    checks=$(curl -sf --cacert "$ca" "${console}api/versions" |
        sed -n 's/.*"gameSet":"70","checks":[0-9]*,"versions":\[{"version":"\([^"]*\)","checks":\([0-9]*\).*/\2 of version \1/p')
    say "update checks of game set 70 in the console: ${checks:-none}"
}

# Ends the demo, with what the game said, when the game has ended before its time.
game_runs() {
    kill -0 "$game_pid" 2>/dev/null && return 0
    echo "demo: the game ended early" >&2
    cat "$game_log" >&2
    exit 1
}

# Waits (up to 30 s) until a visible window has exactly this name, and prints its id.
window() {
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        game_runs
        sleep 0.1
    done
    echo "demo: no window named '$1' came" >&2
    exit 1
}

# Waits (up to 30 s) until no visible window has exactly this name.
window_gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "demo: the window named '$1' stayed" >&2
    exit 1
}

# What the signatures did, from the store's list of ads ($1): with the service's key in the store,
# an ad is registered only after the answer that announced it verified, and its archive too.
signed_summary() {
    registered=""
    for id in 11 12; do
        printf '%s\n' "$1" | grep -Eq "ads.$id]?\$" && registered="$registered $id"
    done
    if [ "$registered" = " 11 12" ]; then
        say "signatures: the update answer and the archives of ads 11 and 12 were verified with the service's key"
    else
        say "signatures: NOT verified (ads registered:${registered:- none})"
    fi
}

# What went over TLS, from the service's access log ($1), whose lines start with the scheme: the
# game was given the demo's CA as its only root, so every exchange that came through had the
# service's certificate checked against it.
tls_summary() {
    checks=$(grep -c '^https GET /update?' "$1" || true)
    archives=$(grep -c '^https GET /ads/' "$1" || true)
    reports=$(grep -c '^https POST /report' "$1" || true)
    plain=$(grep -Ec '^http (GET /(update\?|ads/)|POST /report)' "$1" || true)
    say "HTTPS: $checks update check, $archives ad archives, $reports error report over TLS," \
        "the service's certificate checked against the demo's CA alone (updateca);" \
        "the game's requests over plain HTTP: $plain"
}

shot() { sleep 0.3; import -window root "$out/$1.png"; }

wait_for_log() {
    for _ in $(seq 600); do
        grep -q "$1" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "demo: '$1' never appeared in $2" >&2
    exit 1
}

# Plays one round in the game's window $1: starts it with Space, then looks for the target's red
# ring and clicks its middle until the round is over; the first look is saved as 04-round.
play_round() {
    field=$1
    xdotool key --window "$field" space 2>/dev/null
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
    wait_for_log "round 1:" "$game_log"
}

# Starts an Xvfb of the size the game's windows assume and points DISPLAY at it; its pid is
# added to pids. It must not reset when its last client leaves (the front dialog, xdotool): a
# reset refuses the connections that come meanwhile, and the game would find no display.
start_xvfb() {
    Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 5>"$out/display.txt" \
        2>"$out/xvfb.log" &
    pids="$pids $!"
    for _ in $(seq 100); do
        [ -s "$out/display.txt" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$out/display.txt")"
}
