#!/bin/sh
# The fenwix demo on Windows, under wine64: the publisher's half on Linux (the sample catalogue
# published signed and served by nginx over HTTPS, the report inbox behind it; the Linux build's
# tools), a throwaway Wine prefix whose registry is filled from the same .reg text the Linux demo
# imports (the games trusting the service's test CA alone), and the Windows sample game on an
# Xvfb of its own, played by itself with xdotool (Wine's windows are X windows): the front
# dialog's buttons, a round of targets, the ad, an error report. It saves a screenshot of each step in OUT_FOLDER and prints what happened.
#
#   demo-windows.sh WINDOWS_BUILD_FOLDER OUT_FOLDER
#
# The build folder is an x86_64 Windows build (make windows); its test programs give the
# browser stand-in. The publisher's half runs the tools of the Linux build that FENWIX_TOOLS_BUILD
# names (the source tree's build/ when it is not set). FENWIX_DEMO_ROUND_SECONDS sets the round's length (20). Everything it starts
# is stopped when it ends, the prefix removed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/play.sh"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
WINEPREFIX="$out/wine-prefix"
WINEDEBUG=-all
# Without the .NET and HTML engines, which this prefix does not need, no installer of Wine's own
# asks to download them and holds the game meanwhile.
WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

rm -rf "$out/service" "$out/ads" "$WINEPREFIX" "$out"/*.png "$out"/*.log
mkdir -p "$out/ads"

cleanup() {
    "$wineserver" -k 2>/dev/null || true
    stop_started
    "$serve" stop "$out/service" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM


# A Linux path as Wine's drive Z: names it.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

start_service

start_xvfb
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# Wine draws its windows' frames and activates them itself, as Windows does, instead of handing
# them to a window manager: none runs on Xvfb, and Wine would wait 2 s for one every time a window
# is hidden.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine's own fonts (Debian package fonts-wine), with Marlett for the caption's buttons: Debian's
# Wine looks for them in /usr/share/fonts, while the package puts them in /usr/share/wine/fonts,
# so the prefix's own fonts folder links them.
[ -r /usr/share/wine/fonts/marlett.ttf ] || { echo "demo: fonts-wine is missing" >&2; exit 1; }
ln -s /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# fenwix.dll keeps HKEY_LOCAL_MACHINE in the 32-bit view, which wine64's regedit names
# SOFTWARE\WOW6432Node.
key=$(cat "$out/service/update.pub")
# The CA is pinned by its file's path, as on Linux: SChannel then checks the chain against it alone,
# and the prefix's root store is left as it is.
"$here/store-reg.sh" --wow64 "$port" "$(windows_path "$ca")" "$page_port" \
    "$(windows_path "$out/ads")" 'C:\Games\Target Practice' 'C:\Games\2002' "$key" >"$out/store.reg"
"$wine" regedit /S "$(windows_path "$out/store.reg")"
say "machine store: the registry of a fresh Wine prefix (Target Practice is game 7001, its check is due)"
say "the games ask over TLS (updatetls 1) and trust the demo's CA alone: updateca $(windows_path "$ca")"
say "the service signs its answers; the registry gives the games its public key: updatekey $key"

# The browser stand-in: the recording automation object of the tests, registered for the
# Internet Explorer class in place of Wine's own browser, which writes the pages it is sent to
# into browser.log. The machine's classes are where Wine's browser is registered; a registration
# of the user's would leave Wine's browser in charge.
explorer_class='HKLM\Software\Classes\CLSID\{0002DF01-0000-0000-C000-000000000046}'
"$wine" reg add "$explorer_class\InprocServer32" \
    /ve /d "$(windows_path "$build/tests/recording_browser.dll")" /f >/dev/null 2>&1
"$wine" reg add "$explorer_class\InprocServer32" /v ThreadingModel /d Apartment /f >/dev/null 2>&1
export FENWIX_TEST_BROWSER_RECORD="$(windows_path "$out/browser.log")"

say "playing by itself under wine64 on Xvfb $DISPLAY"
"$wine" "$build/tools/fenwix-sample-game.exe" --round-seconds "$round_seconds" --player demo \
    --logo "$(windows_path "$tools/sample-game/logo.png")" >"$game_log" 2>&1 &
game_pid=$!
pids="$pids $game_pid"

# The dialog's controls are drawn inside its window, not windows of X, so the player clicks by
# place: the check button, and after a result the continue button, stand at the right end of the
# button line, 30 pixels above the bottom.
press_right_button() {
    geometry=$(xdotool getwindowgeometry --shell "$1")
    width=$(printf '%s\n' "$geometry" | sed -n 's/^WIDTH=//p')
    height=$(printf '%s\n' "$geometry" | sed -n 's/^HEIGHT=//p')
    xdotool mousemove --window "$1" $((width - 20)) $((height - 44)) click 1
}

dialog=$(window "Welcome to Target Practice")
shot 01-front-dialog
press_right_button "$dialog"
wait_for_log "GET /update" "$out/service/access.log"
sleep 1
shot 02-update-found
press_right_button "$dialog"

field=$(window "Target Practice")
shot 03-game
play_round "$field"
# The ad comes up in the browser stand-in's window, raised over the game, and takes the keys; the
# player closes it as any window, and the game has them again.
window "recording browser" >/dev/null
shot 05-ad
xdotool key alt+F4
window_gone "recording browser"
shot 06-high-scores

xdotool key --window "$field" e 2>/dev/null
window "Target Practice: something went wrong" >/dev/null
shot 07-error-report
xdotool key Return
wait_for_log "POST /report" "$out/service/access.log"
xdotool key --window "$field" Escape 2>/dev/null || true
wait "$game_pid" || true
# The game's exchanges, counted before the summary's own request below.
tls_summary "$out/service/access.log"

# The dialog's texts are controls of Wine's drawn inside its window, which X cannot read: the
# summary gives what the update service answered, and 02-update-found.png shows the dialog.
say "front dialog: the update service announced version $(curl -sS --cacert "$ca" "https://127.0.0.1:$port/update?s=701&g=70&v=%31%2E%30&pid=1" | sed -n 3p | tr -d '\r')"
say "ads unpacked into $out/ads:"
for ad in "$out"/ads/*/; do
    [ -d "$ad" ] && printf '   %s: %s\n' "$(basename "$ad")" "$(ls "$ad" | tr '\n' ' ')"
done
say "ads registered in the registry:"
"$wine" reg query 'HKLM\SOFTWARE\Orvak\ads' /s /reg:32 2>/dev/null | tr -d '\r' |
    sed -n 's/^HKEY.*\\ads\\\(.*\)$/   ad \1/p;s/^ *gameids *REG_SZ *\(.*\)$/     names games \1/p'
signed_summary "$("$wine" reg query 'HKLM\SOFTWARE\Orvak\ads' /s /reg:32 2>/dev/null | tr -d '\r')"
say "the game said:"
sed 's/^/   /' "$game_log" | tr -d '\r'
say "ad page opened after the round:"
grep -i 'navigate' "$out/browser.log" 2>/dev/null | sed 's/^/   /' | tr -d '\r' || echo "   (none)"
report_summary
say "screenshots: $out/*.png"
