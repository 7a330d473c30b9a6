#!/bin/sh
# Writes the Windows SDK archive of a release, OUT/fenwix-<version>-windows.zip, from the two
# Windows builds (make windows): for each architecture (x64/ from x86_64, x86/ from i686)
# fenwix.dll stripped, its debug information in fenwix.dll.debug beside it (named by the DLL's
# .gnu_debuglink), MinGW's import library and a Visual C++ import library fenwix.lib of the C
# interface made from entry/fenwix_c.def with llvm-dlltool; include/ with both public headers;
# the publisher's tools built for 64-bit Windows; a sample .reg for installers; README.txt.
#
# The archive is the same bytes for the same inputs: entries sorted, every file's time the
# SOURCE_DATE_EPOCH (by default the last commit's time), read as UTC, no extra attributes.
#
# Usage: dist.sh WINDOWS_BUILD_ROOT OUT   (WINDOWS_BUILD_ROOT holds x86_64/ and i686/)
set -eu

[ $# -eq 2 ] || { echo "usage: $0 WINDOWS_BUILD_ROOT OUT" >&2; exit 2; }
builds=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
source=$(cd "$(dirname "$0")/../.." && pwd)
dist="$source/tools/windows/dist"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$builds/x86_64/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $builds/x86_64/CMakeCache.txt" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# One architecture's folder: $1 the build's architecture, $2 the folder's name, $3 llvm-dlltool's
# machine.
architecture() {
    build="$builds/$1"
    folder="$stage/$2"
    tools="$1-w64-mingw32"
    for file in fenwix.dll libfenwix.dll.a; do
        [ -f "$build/$file" ] || { echo "no $build/$file: run make windows" >&2; exit 1; }
    done
    mkdir -p "$folder"
    # The DLL loses its symbol table too (about 1.7 MB; exports are in their own table), which the
    # debug file keeps with the debug sections. The debug link names the file only; a debugger
    # looks for it beside the DLL, and checks it by the CRC the link holds.
    "$tools-objcopy" --only-keep-debug "$build/fenwix.dll" "$folder/fenwix.dll.debug"
    "$tools-objcopy" --strip-all "$build/fenwix.dll" "$folder/fenwix.dll"
    (cd "$folder" && "$tools-objcopy" --add-gnu-debuglink=fenwix.dll.debug fenwix.dll)
    cp "$build/libfenwix.dll.a" "$folder/"
    llvm-dlltool -m "$3" -d "$source/entry/fenwix_c.def" -l "$folder/fenwix.lib"
}
architecture x86_64 x64 i386:x86-64
architecture i686 x86 i386

mkdir -p "$stage/include"
cp "$source/include/fenwix.h" "$source/include/fenwix_c.h" "$stage/include/"
cp "$source/entry/fenwix_c.def" "$stage/fenwix.def"

# The publisher's tools, stripped: a publisher runs them, not a player, so they carry no debug
# file.
mkdir -p "$stage/tools"
for tool in fenwix-sign fenwix-publish; do
    [ -f "$builds/x86_64/tools/$tool.exe" ] || { echo "no $tool.exe: run make windows" >&2; exit 1; }
    x86_64-w64-mingw32-strip -o "$stage/tools/$tool.exe" "$builds/x86_64/tools/$tool.exe"
done

# Windows text files: CR LF.
sed "s/@VERSION@/$version/g; s/\$/\r/" "$dist/README.txt" >"$stage/README.txt"
sed 's/$/\r/' "$dist/fenwix-install.reg" >"$stage/fenwix-install.reg"

zip_file="$out/fenwix-$version-windows.zip"
rm -f "$zip_file"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -name '*.exe' -exec chmod 755 {} +
find "$stage" -name '*.dll' -exec chmod 755 {} +
find "$stage" -exec env TZ=UTC touch -h -d "@$epoch" {} +
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
    TZ=UTC zip -q -X -D -9 "$zip_file" -@)
echo "$zip_file"
