#!/bin/sh
# Installs the build into a fresh prefix and builds and runs a small game against it, once
# through the CMake package and once through pkg-config.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

cmake -S "$source/tests/packaging/game" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    >/dev/null
cmake --build "$work/with-cmake" >/dev/null
FENWIX_REGISTRY=$work/cmake-store.db "$work/with-cmake/game"

pcdir=$(dirname "$(find "$prefix" -name fenwix.pc)")
libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir fenwix)
# shellcheck disable=SC2046
c++ -std=c++17 "$source/tests/packaging/game.cpp" -o "$work/with-pkg-config" \
    $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs fenwix) -Wl,-rpath,"$libdir"
FENWIX_REGISTRY=$work/pkg-config-store.db "$work/with-pkg-config"
