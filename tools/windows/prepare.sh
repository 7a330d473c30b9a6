#!/bin/sh
# Prepares the Windows cross build in the folder given (default build-windows): the Debian
# source entries apt-get source needs, the ACE, minizip and libsodium sources, and a static ACE
# and a static libsodium for each Windows architecture named (by default both, x86_64 and i686).
# Every step is skipped when its result is already there, so running it again costs nothing; a
# missing libACE.a or libsodium.a is the only thing that rebuilds ACE or libsodium.
#
# Usage: prepare.sh [build folder] [jobs] [architecture...]
set -eu

out=$(realpath -m "${1:-build-windows}")
jobs=${2:-$(nproc)}
if [ $# -gt 2 ]; then
    shift 2
else
    set -- x86_64 i686
fi
src="$out/src"

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# apt-get source needs deb-src entries; they are the machine's own Debian entries with the
# source type, kept in a file of their own so that the machine's entries stay untouched.
enable_sources() {
    if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        return
    fi
    deb822=/etc/apt/sources.list.d/debian.sources
    if [ -f "$deb822" ]; then
        target=/etc/apt/sources.list.d/fenwix-deb-src.sources
        [ -f "$target" ] && return
        sed 's/^Types:.*/Types: deb-src/' "$deb822" | $sudo tee "$target" >/dev/null
    else
        target=/etc/apt/sources.list.d/fenwix-deb-src.list
        [ -f "$target" ] && return
        sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list | $sudo tee "$target" >/dev/null
    fi
    echo "Added Debian source entries in $target"
    $sudo apt-get update
}

# Unpacks the Debian source package $1 below $src, once; prints its folder.
fetch_source() {
    found=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" 2>/dev/null | head -n 1)
    if [ -z "$found" ]; then
        enable_sources >&2
        mkdir -p "$src"
        (cd "$src" && apt-get source --only-source --download-only "$1" >&2 && dpkg-source -x ./"$1"_*.dsc >&2)
        found=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    fi
    [ -n "$found" ] || { echo "no source folder for $1 in $src" >&2; exit 1; }
    echo "$found"
}

# Builds a static ACE for one architecture in a copy of the sources of its own (ACE builds in
# its source tree), as $out/ace-<arch>/ with ace/ (headers) and lib/libACE.a of the objects
# ace-objects.txt lists. The compilers are the ones with the POSIX thread model, as for fenwix
# itself: both halves must share one C++ runtime.
build_ace() {
    arch=$1
    root="$out/ace-$arch"
    [ -f "$root/lib/libACE.a" ] && return
    ace_source=$(fetch_source ace)
    ace_wrappers="$ace_source"
    [ -d "$ace_source/ACE_wrappers" ] && ace_wrappers="$ace_source/ACE_wrappers"
    rm -rf "$root"
    cp -a "$ace_wrappers" "$root"
    printf '#include "ace/config-win32.h"\n' >"$root/ace/config.h"
    cat >"$root/include/makeinclude/platform_macros.GNU" <<MACROS
CROSS_COMPILE = $arch-w64-mingw32-
static_libs_only = 1
debug = 0
optimize = 1
include \$(ACE_ROOT)/include/makeinclude/platform_mingw32.GNU
CC = $arch-w64-mingw32-gcc-posix
CXX = $arch-w64-mingw32-g++-posix
MACROS
    echo "Building ACE for $arch in $root"
    started=$(date +%s)
    (cd "$root/ace" &&
        ACE_ROOT="$root" perl "$root/MPC/mpc.pl" -type gnuace ace.mpc >/dev/null &&
        ACE_ROOT="$root" make -f GNUmakefile.ACE -j "$jobs" ACE_ROOT="$root" static_libs_only=1 \
            $objects >"$root.log" 2>&1 &&
        mkdir -p "$root/lib" &&
        "$arch-w64-mingw32-ar" rcs "$root/lib/libACE.a" $objects)
    [ -f "$root/lib/libACE.a" ] || { echo "ACE for $arch did not build" >&2; exit 1; }
    echo "ACE for $arch built in $(($(date +%s) - started)) s"
}

# Builds a static libsodium for one architecture with its own configure script, out of its
# source tree, as $out/sodium-<arch>/ with include/ and lib/libsodium.a; Debian's source comes
# without a configure script, which autoreconf makes once. The library links it
# into fenwix.dll, which so needs no libsodium DLL beside it. The compilers are the ones with the
# POSIX thread model, as for fenwix itself; the stack protector is left out, as it would need
# MinGW's libssp DLL.
build_sodium() {
    arch=$1
    root="$out/sodium-$arch"
    [ -f "$root/lib/libsodium.a" ] && return
    sodium_source=$(fetch_source libsodium)
    if [ ! -x "$sodium_source/configure" ]; then
        (cd "$sodium_source" && autoreconf -fi >"$out/sodium-autoreconf.log" 2>&1) ||
            { echo "autoreconf failed for libsodium (see $out/sodium-autoreconf.log)" >&2; exit 1; }
    fi
    work="$out/sodium-$arch.build"
    rm -rf "$work" "$root"
    mkdir -p "$work"
    echo "Building libsodium for $arch in $root"
    started=$(date +%s)
    (cd "$work" &&
        "$sodium_source/configure" --host="$arch-w64-mingw32" --prefix="$root" \
            --disable-shared --enable-static --disable-ssp --disable-dependency-tracking \
            CC="$arch-w64-mingw32-gcc-posix" >"$root.log" 2>&1 &&
        make -j "$jobs" >>"$root.log" 2>&1 &&
        make install >>"$root.log" 2>&1) || true
    rm -rf "$work"
    [ -f "$root/lib/libsodium.a" ] || { echo "libsodium for $arch did not build (see $root.log)" >&2; exit 1; }
    echo "libsodium for $arch built in $(($(date +%s) - started)) s"
}

# The objects the library and its tests link, as ACE's makefile names them.
objects=$(grep -v '^#' "$(dirname "$0")/ace-objects.txt" | sed 's|^|.obj/|')

# A name that stays when Debian's version changes, for the build's FENWIX_MINIZIP_ROOT.
minizip=$(fetch_source minizip)
ln -sfn "$(basename "$minizip")" "$src/minizip"
for arch in "$@"; do
    build_ace "$arch"
    build_sodium "$arch"
done
