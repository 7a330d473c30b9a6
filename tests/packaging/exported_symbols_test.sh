#!/bin/sh
# The library must export exactly the classes and functions of fenwix.h and the C functions of
# fenwix_c.h: the list below the expected file's comment lines, compared as demangled names.
# libfenwix.so is read with nm, fenwix.dll from its export table; GCC keeps the type names'
# strings inside a Windows module (each module there compares type information by name), so
# those are not expected of a DLL.
# Export names carry no leading underscore, on 32-bit Windows too (c++filt -n).
# Usage: exported_symbols_test.sh LIBRARY EXPECTED_FILE
set -eu
case "$(head -c 2 "$1")" in
MZ)
    case "$(x86_64-w64-mingw32-objdump -f "$1" | sed -n 's/.*file format //p')" in
    pei-x86-64) tools=x86_64-w64-mingw32 ;;
    *) tools=i686-w64-mingw32 ;;
    esac
    actual=$("$tools-objdump" -p "$1" |
        sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' |
        "$tools-c++filt" -n | LC_ALL=C sort -u)
    kept_inside='^typeinfo name for '
    ;;
*)
    actual=$(nm -D --defined-only -C "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //; s/@@?FENWIX_0$//' |
        grep -v '^FENWIX_0$' | LC_ALL=C sort -u)
    kept_inside='^$'
    ;;
esac
expected=$(grep -v '^#' "$2" | grep -v "$kept_inside" | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
    echo "exported symbols differ from $2 (- expected, + exported):"
    printf '%s\n' "$expected" >"${TMPDIR:-/tmp}/fenwix-expected.$$"
    printf '%s\n' "$actual" | diff -u "${TMPDIR:-/tmp}/fenwix-expected.$$" - || true
    rm -f "${TMPDIR:-/tmp}/fenwix-expected.$$"
    exit 1
fi
