#!/bin/sh
# fenwix.dll of a Windows build exports what libfenwix.so does.
# Usage: windows_exports_test.sh BUILD_DIR SOURCE_DIR
set -eu
exec sh "$2/tests/packaging/exported_symbols_test.sh" "$1/fenwix.dll" \
    "$2/tests/packaging/exported_symbols.txt"
