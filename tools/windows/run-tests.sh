#!/bin/sh
# Runs the Windows test programs of one build under wine64, in a Wine prefix of their own made
# afresh in the build folder and removed at the end. A persistent wineserver serves the prefix
# while the programs run, so that each start costs a fraction of a second instead of a new
# server's start-up; it is stopped on every way out, failure included.
#
# Usage: run-tests.sh <build folder> <test program>...
set -eu

[ $# -ge 2 ] || { echo "usage: $0 <build folder> <test program>..." >&2; exit 2; }
build=$(realpath "$1")
shift

WINEPREFIX="$build/wine-prefix"
WINEDEBUG=-all
# No window system: Wine's error dialogs have nowhere to appear and cannot hold a run up.
WINEDLLOVERRIDES="winex11.drv=;winewayland.drv="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY

# Debian's wine64 package keeps its programs out of PATH; the wine package would add wrappers.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

stop() {
    "$wineserver" -k 2>/dev/null && "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap stop EXIT
trap 'exit 130' INT TERM

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
started=$(date +%s)
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
echo "Wine prefix ready in $(($(date +%s) - started)) s"

failed=""
for program in "$@"; do
    echo "== $(basename "$program")"
    started=$(date +%s)
    "$wine" "$(realpath "$program")" --gtest_brief=1 || failed="$failed $(basename "$program")"
    echo "   $(($(date +%s) - started)) s"
done
if [ -n "$failed" ]; then
    echo "failed under Wine:$failed" >&2
    exit 1
fi
