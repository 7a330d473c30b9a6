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
. "$source/tests/packaging/game_setup.sh"

# -static takes the C++ runtime into the game, so the import library is named by its path (the
# linker would look for a static libfenwix.a only).
"$arch-w64-mingw32-g++-posix" -std=c++17 -Wall -Wextra -o "$work/game.exe" \
    "$source/tests/packaging/windows_game.cpp" -I"$prefix/include" \
    "$prefix/lib/libfenwix.dll.a" -static
cp "$prefix/bin/fenwix.dll" "$work/"

fill_wine_registry
"$wine" "$work/game.exe"
# The check also brought the ads the service announces into the ads folder.
for ad in 11 12; do
    [ -f "$work/ads/$ad/index.html" ] || { echo "ad $ad was not unpacked into $work/ads" >&2; exit 1; }
done
