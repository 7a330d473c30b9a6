#!/bin/sh
# libfenwix.so must export exactly the classes and functions of fenwix.h: the list below the
# expected file's comment lines, compared as demangled names.
# Usage: exported_symbols_test.sh LIBRARY EXPECTED_FILE
set -eu
actual=$(nm -D --defined-only -C "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //; s/@@?FENWIX_0$//' |
    grep -v '^FENWIX_0$' | LC_ALL=C sort -u)
expected=$(grep -v '^#' "$2" | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
    echo "exported symbols differ from $2 (- expected, + exported):"
    printf '%s\n' "$expected" >"${TMPDIR:-/tmp}/fenwix-expected.$$"
    printf '%s\n' "$actual" | diff -u "${TMPDIR:-/tmp}/fenwix-expected.$$" - || true
    rm -f "${TMPDIR:-/tmp}/fenwix-expected.$$"
    exit 1
fi
