#!/bin/sh
# Installs a Windows build into a fresh prefix, builds a small game against its fenwix.h and import
# library with MinGW, fills the registry of the Wine prefix from the .reg text the Linux demo
# imports, starts the sample update service (nginx on loopback) and runs the game
# under wine64: it must read its record and find the update the service offers.
#
# The game is built twice, as the README tells game makers: with -static, so only fenwix.dll
# ships beside it, and without, so it needs MinGW's runtime DLLs. Without them beside it the
# second does not start and the loader names what is missing; with them it runs as the first.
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

# Without -static the game needs MinGW's runtime beside it: it imports libstdc++ and libgcc,
# and both import winpthread.
case $arch in
    x86_64) libgcc=libgcc_s_seh-1.dll ;;
    *) libgcc=libgcc_s_dw2-1.dll ;;
esac
shared="$work/shared"
mkdir "$shared"
"$arch-w64-mingw32-g++-posix" -std=c++17 -Wall -Wextra -o "$shared/game.exe" \
    "$source/tests/packaging/windows_game.cpp" -I"$prefix/include" "$prefix/lib/libfenwix.dll.a"
cp "$prefix/bin/fenwix.dll" "$shared/"
fill_wine_registry

# Wine looks for DLLs beside the program, in the current folder, in its system folders and on
# WINEPATH; the game runs from its own folder with WINEPATH unset, so each of MinGW's DLLs is
# found only once it is copied there. Until the last one is, the game must not start, and the
# loader must name the one missing (its lines are errors of the module channel, which the
# prefix's WINEDEBUG=-all would hide), and Wine ends with a status other than 0 (53, the low
# byte of c0000135, DLL not found).
run_shared() { (cd "$shared" && env -u WINEPATH WINEDEBUG=-all,err+module "$wine" game.exe); }
for dll in libstdc++-6.dll "$libgcc" libwinpthread-1.dll; do
    status=0
    run_shared >"$work/missing.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -qF "Library $dll (which is needed by" "$work/missing.log"; then
        echo "without $dll beside it, the game built without -static ended with $status:" >&2
        cat "$work/missing.log" >&2
        exit 1
    fi
    cp "$("$arch-w64-mingw32-g++-posix" -print-file-name="$dll")" "$shared/"
done
# With all of them it starts, and reads its record and finds the update as the first game did.
run_shared
