#!/bin/sh
# Installs a build into a fresh prefix and builds tests/packaging/c_game.c with the C compiler
# against the installed fenwix_c.h, as C89 with every warning an error; fills the machine store
# with the demo's .reg text, starts the development update service (nginx on loopback) and runs
# the game, which checks its own answers.
#
# A Linux build: gcc through pkg-config and libfenwix.so, the store filled with fenwix-reg.
# A Windows build (one with fenwix.dll): MinGW's gcc and the import library, the registry of the
# Wine prefix filled with regedit, the game run under wine64 (WINEPREFIX's server running, as
# tools/windows/run-tests.sh provides).
# Usage: c_game_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
service="$work/service"
cleanup() {
    "$source/tools/update-service/serve.sh" stop "$service" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
strict="-std=c89 -pedantic-errors -Wall -Wextra -Werror"
port=$("$source/tools/update-service/serve.sh" start "$service")
mkdir -p "$work/ads"

if [ -f "$build/fenwix.dll" ]; then
    arch=$(sed -n 's/^CMAKE_SYSTEM_PROCESSOR:[A-Z]*=//p' "$build/CMakeCache.txt")
    [ -n "$arch" ] || arch=x86_64
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    # shellcheck disable=SC2086
    "$arch-w64-mingw32-gcc" $strict -o "$work/c_game.exe" "$source/tests/packaging/c_game.c" \
        -I"$prefix/include" "$prefix/lib/libfenwix.dll.a"
    cp "$prefix/bin/fenwix.dll" "$work/"
    "$source/tools/demo/store-reg.sh" "$port" "$("$wine" winepath -w "$work/ads" 2>/dev/null)" \
        'C:\Games\Target Practice' 'C:\Games\2002' >"$work/store.reg"
    # A fresh record: a check made by an earlier run would not be due.
    "$wine" reg delete 'HKLM\SOFTWARE\Orvak' /f >/dev/null 2>&1 || true
    "$wine" regedit /S "$("$wine" winepath -w "$work/store.reg" 2>/dev/null)"
    "$wine" "$work/c_game.exe"
else
    pcdir=$(dirname "$(find "$prefix" -name fenwix.pc)")
    libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir fenwix)
    # shellcheck disable=SC2046,SC2086
    gcc $strict "$source/tests/packaging/c_game.c" -o "$work/c_game" \
        $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs fenwix) -Wl,-rpath,"$libdir"
    "$source/tools/demo/store-reg.sh" "$port" "$work/ads" /opt/games/target-practice \
        /opt/games/2002 >"$work/store.reg"
    FENWIX_REGISTRY="$work/store.db" "$build/tools/fenwix-reg" import "$work/store.reg"
    env -u DISPLAY FENWIX_REGISTRY="$work/store.db" "$work/c_game"
fi
