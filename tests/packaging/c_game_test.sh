#!/bin/sh
# Installs a build into a fresh prefix and builds tests/packaging/c_game.c with the C compiler
# against the installed fenwix_c.h, as C89 with every warning an error; fills the machine store
# with the demo's .reg text, starts the sample update service (nginx on loopback) and runs
# the game, which checks its own answers.
#
# A Linux build: gcc through pkg-config and libfenwix.so, the store filled with fenwix-reg.
# A Windows build (one with fenwix.dll): MinGW's gcc and the import library, the registry of the
# Wine prefix filled with regedit in the 32-bit view that fenwix.dll reads, the game run under
# wine64 (WINEPREFIX's server running, as tools/windows/run-tests.sh provides). A C game needs
# none of MinGW's runtime DLLs: gcc links libgcc into it.
# Usage: c_game_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
. "$source/tests/packaging/game_setup.sh"
strict="-std=c89 -pedantic-errors -Wall -Wextra -Werror"

if [ -f "$build/fenwix.dll" ]; then
    # shellcheck disable=SC2086
    "$arch-w64-mingw32-gcc" $strict -o "$work/c_game.exe" "$source/tests/packaging/c_game.c" \
        -I"$prefix/include" "$prefix/lib/libfenwix.dll.a"
    cp "$prefix/bin/fenwix.dll" "$work/"
    fill_wine_registry
    "$wine" "$work/c_game.exe"
else
    pcdir=$(dirname "$(find "$prefix" -name fenwix.pc)")
    libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir fenwix)
    # shellcheck disable=SC2046,SC2086
    gcc $strict "$source/tests/packaging/c_game.c" -o "$work/c_game" \
        $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs fenwix) -Wl,-rpath,"$libdir"
    "$source/tools/demo/store-reg.sh" "$port" "$ca" "$page_port" "$work/ads" \
        /opt/games/target-practice /opt/games/2002 >"$work/store.reg"
    FENWIX_REGISTRY="$work/store.db" "$build/tools/fenwix-reg" import "$work/store.reg"
    env -u DISPLAY FENWIX_REGISTRY="$work/store.db" "$work/c_game"
fi
