#!/bin/sh
# Installs a Windows build into a fresh prefix, builds a small game against its fenwix.h and import
# library with MinGW, fills the registry of the Wine prefix from the .reg text the Linux demo
# imports, starts the development update service (nginx on loopback) and runs the game
# under wine64: it must read its record and find the update the service offers.
# Usage: windows_game_test.sh BUILD_DIR SOURCE_DIR   (with WINEPREFIX's server running, as
# tools/windows/run-tests.sh provides)
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
arch=$(sed -n 's/^CMAKE_SYSTEM_PROCESSOR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$arch" ] || arch=x86_64
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
work=$(mktemp -d)
service="$work/service"
cleanup() {
    "$source/tools/update-service/serve.sh" stop "$service" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# -static takes the C++ runtime into the game, so the import library is named by its path (the
# linker would look for a static libfenwix.a only).
"$arch-w64-mingw32-g++-posix" -std=c++17 -Wall -Wextra -o "$work/game.exe" \
    "$source/tests/packaging/windows_game.cpp" -I"$work/prefix/include" \
    "$work/prefix/lib/libfenwix.dll.a" -static
cp "$work/prefix/bin/fenwix.dll" "$work/"

port=$("$source/tools/update-service/serve.sh" start "$service")
mkdir -p "$work/ads"
"$source/tools/demo/store-reg.sh" "$port" "$("$wine" winepath -w "$work/ads" 2>/dev/null)" \
    'C:\Games\Target Practice' 'C:\Games\2002' >"$work/store.reg"
# A fresh record: ads registered by an earlier run would not be fetched again.
"$wine" reg delete 'HKLM\SOFTWARE\Orvak' /f >/dev/null 2>&1 || true
"$wine" regedit /S "$(${wine} winepath -w "$work/store.reg" 2>/dev/null)"
"$wine" "$work/game.exe"
# The check also brought the ads the service announces into the ads folder.
for ad in 11 12; do
    [ -f "$work/ads/$ad/index.html" ] || { echo "ad $ad was not unpacked into $work/ads" >&2; exit 1; }
done
