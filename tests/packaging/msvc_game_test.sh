#!/bin/sh
# A game built as Visual C++ builds one links the release archive's fenwix.lib and runs: clang
# compiles tests/packaging/msvc_game.c for the MSVC targets (Visual C++'s ABI, name decoration
# and import symbols) against the archive's include/, and lld-link, the MSVC-style linker, links
# it with the archive's fenwix.lib and MinGW's kernel32 import library (Visual C++'s libraries
# and C runtime are not here, so the game has none: its own entry, -nostdlib's link). The 64-bit
# game runs under wine64 beside the archive's stripped fenwix.dll, with the registry filled from
# the archive's fenwix-install.reg, reads its record and makes a signed update check against the
# sample update service. The 32-bit game is
# linked only (no 32-bit program runs here): each name it imports from fenwix.dll must be one
# the archive's 32-bit fenwix.dll exports, so the _name symbols of x86\fenwix.lib resolve there.
# Usage: msvc_game_test.sh BUILD_DIR SOURCE_DIR   (the x86_64 build; with WINEPREFIX's server
# running, as tools/windows/run-tests.sh provides)
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
. "$source/tests/packaging/release_archive.sh"
. "$source/tests/packaging/game_setup.sh"
unzip -q "$archive" -d "$work/zip"

# $1 the MinGW architecture (whose Windows headers and kernel32 import library are used), $2 the
# archive's folder, $3 lld-link's machine; the program is $work/$2/game.exe. MinGW's headers
# expect a GNU compiler's predefined macros (__GNUC__, and _X86_ on x86), which clang gives for
# the MinGW targets and not for the MSVC ones. MinGW's import libraries carry no SAFESEH
# marks, so the 32-bit link does without the table, as Visual C++'s does for such objects.
build_game() {
    mkdir -p "$work/$2"
    defines="-fgnuc-version=4.2.1"
    safeseh=""
    if [ "$1" = i686 ]; then
        defines="$defines -D_X86_"
        safeseh="/safeseh:no"
    fi
    # shellcheck disable=SC2086
    clang --target="$1-pc-windows-msvc" -std=c89 -Wall -Wextra -Werror -O1 $defines \
        -isystem "/usr/$1-w64-mingw32/include" -I"$work/zip/include" \
        -c -o "$work/$2/game.obj" "$source/tests/packaging/msvc_game.c"
    # shellcheck disable=SC2086
    lld-link /nologo /machine:"$3" $safeseh /subsystem:console /entry:game_main /nodefaultlib \
        /out:"$work/$2/game.exe" "$work/$2/game.obj" "$work/zip/$2/fenwix.lib" \
        "/usr/$1-w64-mingw32/lib/libkernel32.a"
}

# The registry as an installer following the archive leaves it: its fenwix-install.reg imported
# into the 32-bit view, then the installer's own values over the example's: the service's
# address over TLS with its test CA as the only root, the ads folder and, in place of the
# placeholder, the service's public key, so the check below is a signed one. The game's record is the example's (7001, game set 70, 1.0).
install_registry() {
    "$wine" reg delete 'HKLM\SOFTWARE\WOW6432Node\Orvak' /f >/dev/null 2>&1 || true
    "$wine" reg delete 'HKCU\Software\Orvak' /f >/dev/null 2>&1 || true
    "$wine" reg import "$("$wine" winepath -w "$work/zip/fenwix-install.reg" 2>/dev/null)" /reg:32
    set_value() {
        "$wine" reg add 'HKLM\SOFTWARE\Orvak' /v "$1" /t "$2" /d "$3" /f /reg:32 >/dev/null
    }
    set_value updatehost REG_SZ 127.0.0.1
    set_value updateport REG_DWORD "$port"
    set_value updatetls REG_DWORD 1
    set_value updateca REG_SZ "$("$wine" winepath -w "$ca" 2>/dev/null)"
    set_value updateurl REG_SZ "http://127.0.0.1:$page_port/update-page.html"
    set_value debugurl REG_SZ "https://127.0.0.1:$port/report"
    set_value addir REG_SZ "$("$wine" winepath -w "$work/ads" 2>/dev/null)"
    set_value updatekey REG_SZ "$(cat "$service/update.pub")"
}

build_game x86_64 x64 x64
cp "$work/zip/x64/fenwix.dll" "$work/x64/"
install_registry
"$wine" "$work/x64/game.exe"

build_game i686 x86 x86
imported=$(x86_64-w64-mingw32-objdump -p "$work/x86/game.exe" |
    sed -n '/DLL Name: fenwix.dll/,/^$/s/^[[:space:]]*[0-9a-f]\{1,\}[[:space:]]\{1,\}[0-9]\{1,\}[[:space:]]\{1,\}//p')
[ -n "$imported" ] || { echo "the 32-bit game imports nothing from fenwix.dll" >&2; exit 1; }
exported=$(x86_64-w64-mingw32-objdump -p "$work/zip/x86/fenwix.dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p')
for name in $imported; do
    printf '%s\n' "$exported" | grep -qx "$name" ||
        { echo "the 32-bit game imports $name, which x86/fenwix.dll does not export" >&2; exit 1; }
done
