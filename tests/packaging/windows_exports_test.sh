#!/bin/sh
# fenwix.dll must export exactly the classes and functions of fenwix.h: the same list as
# libfenwix.so's, compared as demangled names, except the type names' strings, which GCC keeps
# inside a Windows module (each module compares type information by name, not by address).
# Usage: windows_exports_test.sh BUILD_DIR SOURCE_DIR
set -eu
dll="$1/fenwix.dll"
expected_file="$2/tests/packaging/exported_symbols.txt"
arch=$(x86_64-w64-mingw32-objdump -f "$dll" | sed -n 's/.*file format pei-//p')
case "$arch" in
x86-64) tools=x86_64-w64-mingw32 ;;
*) tools=i686-w64-mingw32 ;;
esac
actual=$("$tools-objdump" -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' |
    "$tools-c++filt" | LC_ALL=C sort -u)
expected=$(grep -v '^#' "$expected_file" | grep -v '^typeinfo name for ' | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
    echo "exported symbols of $dll differ from $expected_file (- expected, + exported):"
    printf '%s\n' "$expected" >"${TMPDIR:-/tmp}/fenwix-expected.$$"
    printf '%s\n' "$actual" | diff -u "${TMPDIR:-/tmp}/fenwix-expected.$$" - || true
    rm -f "${TMPDIR:-/tmp}/fenwix-expected.$$"
    exit 1
fi
