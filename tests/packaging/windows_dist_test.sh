#!/bin/sh
# The Windows release archive (make dist-windows) holds what the builds made, ready to ship:
# - each architecture's fenwix.dll exports exactly what the build's DLL does, and what
#   libfenwix.so does, and imports only Windows' own DLLs;
# - the module-definition file, from which fenwix.lib is made, lists exactly the C functions
#   the DLLs export;
# - each DLL has no debug sections left, and its .gnu_debuglink names the fenwix.dll.debug
#   beside it, which holds the debug information, matches the link's CRC and reads an address of
#   the stripped DLL as its function and source line;
# - Windows reads each DLL's version resource as CMake's project version;
# - the archive holds the headers of the source tree, and writing it twice gives the same bytes.
# Usage: windows_dist_test.sh BUILD_DIR SOURCE_DIR   (the x86_64 build; the i686 one beside it;
# with WINEPREFIX's server running, as tools/windows/run-tests.sh provides)
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
builds=$(dirname "$build")
. "$source/tests/packaging/release_archive.sh"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$archive" -d "$work/zip"
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# The export names of a DLL, one a line, sorted.
exports() {
    x86_64-w64-mingw32-objdump -p "$1" |
        sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' |
        LC_ALL=C sort
}

# What fenwix.dll may import: Windows' own DLLs (secur32 and crypt32 are SChannel's TLS and the
# certificate chain), none of a compiler's runtime.
system_dlls='advapi32.dll bcrypt.dll comctl32.dll crypt32.dll gdi32.dll kernel32.dll msvcrt.dll
ntdll.dll ole32.dll oleaut32.dll secur32.dll shell32.dll user32.dll ws2_32.dll'

c_functions=$(sed -n 's/^[[:space:]]\{1,\}\(fenwix_[a-z0-9_]*\)[[:space:]]*$/\1/p' \
    "$source/entry/fenwix_c.def" | LC_ALL=C sort)

for pair in x64:x86_64 x86:i686; do
    folder=${pair%%:*}
    tools="${pair#*:}-w64-mingw32"
    dll="$work/zip/$folder/fenwix.dll"
    built="$builds/${pair#*:}/fenwix.dll"
    for file in fenwix.dll fenwix.dll.debug fenwix.lib libfenwix.dll.a; do
        [ -f "$work/zip/$folder/$file" ] || fail "$folder/$file is missing"
    done
    [ -f "$dll" ] || continue

    [ "$(exports "$dll")" = "$(exports "$built")" ] ||
        fail "$folder/fenwix.dll exports other names than $built"
    sh "$source/tests/packaging/exported_symbols_test.sh" "$dll" \
        "$source/tests/packaging/exported_symbols.txt" || fail "$folder/fenwix.dll's exports"
    [ "$(exports "$dll" | grep '^fenwix_')" = "$c_functions" ] ||
        fail "entry/fenwix_c.def lists other C functions than $folder/fenwix.dll exports"

    for imported in $(x86_64-w64-mingw32-objdump -p "$dll" |
        sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        case " $(echo $system_dlls) " in
        *" $imported "*) ;;
        *) fail "$folder/fenwix.dll imports $imported, which is not Windows' own" ;;
        esac
    done

    if x86_64-w64-mingw32-objdump -h "$dll" | grep -q ' \.debug_'; then
        fail "$folder/fenwix.dll still has debug sections"
    fi
    x86_64-w64-mingw32-objdump -h "$work/zip/$folder/fenwix.dll.debug" | grep -q ' \.debug_info ' ||
        fail "$folder/fenwix.dll.debug holds no debug information"
    # .gnu_debuglink: the file's name, NUL-padded to 4 bytes, then the CRC-32 of the file.
    x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/link" "$dll" 2>/dev/null ||
        fail "$folder/fenwix.dll has no .gnu_debuglink"
    if [ -f "$work/link" ]; then
        python3 - "$work/link" "$work/zip/$folder/fenwix.dll.debug" "$folder" <<'EOF' || failed=1
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name = link.split(b"\0", 1)[0]
crc = struct.unpack("<I", link[-4:])[0]
actual = zlib.crc32(open(sys.argv[2], "rb").read())
if name != b"fenwix.dll.debug" or crc != actual:
    print(f"FAILED: {sys.argv[3]}/fenwix.dll's debug link names {name!r} with CRC {crc:08x}; "
          f"fenwix.dll.debug's CRC is {actual:08x}", file=sys.stderr)
    sys.exit(1)
EOF
        rm -f "$work/link"
    fi

    # A crash's address in the stripped DLL reads as its function and source line through the
    # debug file: here the address fenwix_record_read is exported at.
    table=$(x86_64-w64-mingw32-objdump -p "$dll")
    base=$(printf '%s\n' "$table" | sed -n 's/^ImageBase[[:space:]]*//p')
    index=$(printf '%s\n' "$table" |
        sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] fenwix_record_read$/\1/p')
    rva=$(printf '%s\n' "$table" |
        sed -n "s/^[[:space:]]*\[[[:space:]]*$index\] +base\[[[:space:]]*[0-9]*\] \([0-9a-f]*\) Export RVA$/\1/p")
    place=$("$tools-addr2line" -f -e "$work/zip/$folder/fenwix.dll.debug" \
        "$(printf '0x%x' $((0x$base + 0x$rva)))" | tr '\n' ' ')
    case $place in
    "fenwix_record_read "*/entry/CRecord.cpp:[0-9]*) ;;
    *) fail "$folder/fenwix.dll's fenwix_record_read reads as \"$place\" through its debug file" ;;
    esac

    # Read back by Windows' own version calls, as Explorer shows them.
    [ -f "$work/version_info.exe" ] || x86_64-w64-mingw32-gcc -std=c89 -pedantic-errors -Wall \
        -Wextra -Werror -o "$work/version_info.exe" "$source/tests/packaging/version_info.c" \
        -lversion
    expected=$(printf 'file %s.0\nproduct %s.0\nFileVersion %s\nProductVersion %s\nOriginalFilename fenwix.dll' \
        "$version" "$version" "$version" "$version")
    actual=$("$wine" "$work/version_info.exe" "$("$wine" winepath -w "$dll" 2>/dev/null)" | tr -d '\r')
    [ "$actual" = "$expected" ] ||
        fail "$folder/fenwix.dll's version resource reads \"$actual\", not \"$expected\""
done

for header in fenwix.h fenwix_c.h; do
    cmp -s "$work/zip/include/$header" "$source/include/$header" ||
        fail "include/$header differs from the source tree's"
done
for file in README.txt fenwix-install.reg fenwix.def tools/fenwix-sign.exe \
    tools/fenwix-publish.exe; do
    [ -f "$work/zip/$file" ] || fail "$file is missing"
done
# The placeholder must never pass for a key: the library refuses a value that is no key.
grep -q '^"updatekey"="PLACEHOLDER' "$work/zip/fenwix-install.reg" ||
    fail "fenwix-install.reg's updatekey is not the placeholder"

# The same inputs give the same archive: written twice, from staging folders of other names, a
# second apart.
SOURCE_DATE_EPOCH=1700000000 sh "$source/tools/windows/dist.sh" "$builds" "$work/first" >/dev/null
sleep 1
SOURCE_DATE_EPOCH=1700000000 sh "$source/tools/windows/dist.sh" "$builds" "$work/second" >/dev/null
cmp -s "$work/first/$(basename "$archive")" "$work/second/$(basename "$archive")" ||
    fail "writing the archive again gave other bytes"

exit "$failed"
