#!/bin/sh
# The Debian packages as a machine installs them, run as root by debian_packages_test.sh inside
# a mount namespace of its own over which /var/games is a fresh memory file system: the machine
# store the packages make and the games write is this run's alone, so neither a store of the
# machine's nor another test that watches /var/games/orvak sees it. The packages themselves go
# into /usr for every process; the build tree's programs must still load the build's library.
#
# Twice: installed and purged with the store's folder left empty, which purging removes; then
# installed, with the store filled by the installed fenwix-reg and games built against the
# installed headers, fenwix.pc and CMake package playing against it and the sample update
# service, and purged: every file the packages installed is gone, the store is as the games left
# it.
# Usage: debian_install.sh BUILD_DIR SOURCE_DIR DIST_DIR
# $packages, $debs and $strict are lists of words.
# shellcheck disable=SC2086
set -eu
build=$1
source=$2
dist=$3
store=/var/games/orvak
packages="libfenwix1 libfenwix-dev fenwix-tools"
work=$(mktemp -d)
service="$work/service"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
apt() {
    env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" \
        >>"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get $*"; }
}
installed() {
    dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^.[^n]'
}
cleanup() {
    "$source/tools/publish-sample/serve.sh" stop "$service" 2>/dev/null || true
    for package in $packages; do
        ! installed "$package" || apt purge $packages
    done
    rm -rf "$work"
}
trap cleanup EXIT

mount -t tmpfs -o mode=0755 fenwix-test-games /var/games

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
debs=""
for package in $packages; do
    debs="$debs $dist/${package}_${version}_$arch.deb"
done

mode_is() {
    actual=$(stat -c '%U:%G %a' "$1")
    [ "$actual" = "$2" ] || fail "$1 is $actual, not $2"
}

apt install --no-install-recommends $debs
mode_is "$store" "root:root 755"
apt purge $packages
[ ! -e "$store" ] || fail "purging left the empty store folder $store"

apt install --no-install-recommends $debs
mode_is "$store" "root:root 755"
dpkg -L $packages | grep -vx "/\." | sort -u >"$work/installed-files"

# Every program of the build tree that needs libfenwix.so.1 still loads the build's own.
find "$build" -type f -perm -u+x | while IFS= read -r program; do
    readelf -d "$program" 2>/dev/null | grep -q 'NEEDED.*\[libfenwix\.so\.1\]' || continue
    loaded=$(ldd "$program" | sed -n 's/^[[:space:]]*libfenwix\.so\.1 => \([^ ]*\).*/\1/p')
    case $loaded in
    "$build"/*) echo "$program loads $loaded" ;;
    *) fail "$program loads '$loaded', not the build's library, while the packages are installed" ;;
    esac
done >"$work/loaded"
[ -s "$work/loaded" ] || fail "no program of $build needs libfenwix.so.1"
echo "with the packages installed, $(wc -l <"$work/loaded") programs of $build load its own library"

# The installer's part, as root with the installed tool: the demo's settings and records,
# pointing at the sample update service and signed with its key, in the machine store.
"$source/tools/publish-sample/serve.sh" start "$build" "$service" >/dev/null
port=$(cat "$service/port")
mkdir "$work/ads"
# The games ask over HTTPS, trusting the service's test CA alone.
"$source/tools/demo/store-reg.sh" "$port" "$service/tls/ca.pem" "$(cat "$service/page.port")" \
    "$work/ads" /opt/games/target-practice /opt/games/2002 "$(cat "$service/update.pub")" \
    >"$work/store.reg"
[ "$(command -v fenwix-reg)" = /usr/bin/fenwix-reg ] || fail "fenwix-reg is not /usr/bin's"
env -u FENWIX_REGISTRY fenwix-reg import "$work/store.reg"
mode_is "$store/registry.db" "root:root 644"

# Games built as a game project builds them, finding everything where the packages put it.
libdir=/usr/lib/$(dpkg-architecture -q DEB_HOST_MULTIARCH)
strict="-std=c89 -pedantic-errors -Wall -Wextra -Werror"
# shellcheck disable=SC2046
gcc $strict "$source/tests/packaging/c_game.c" -o "$work/c_game" \
    $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs fenwix)
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror "$source/tests/packaging/game.cpp" -o "$work/pkg-config-game" \
    $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs fenwix)
env -u CMAKE_PREFIX_PATH cmake -S "$source/tests/packaging/game" -B "$work/cmake-game" >/dev/null
cmake --build "$work/cmake-game" >/dev/null
for game in "$work/c_game" "$work/pkg-config-game" "$work/cmake-game/game"; do
    loaded=$(ldd "$game" | sed -n 's/^[[:space:]]*libfenwix\.so\.1 => \([^ ]*\).*/\1/p')
    # /lib is /usr/lib on Debian 12: the loader may name either.
    if [ -z "$loaded" ] || [ "$(realpath "$loaded")" != "$(realpath "$libdir/libfenwix.so.1")" ]; then
        fail "$game loads '$loaded', not the package's $libdir/libfenwix.so.1"
    fi
done
env -u DISPLAY -u FENWIX_REGISTRY "$work/c_game"
for ad in 11 12; do
    [ -f "$work/ads/$ad/index.html" ] || fail "ad $ad was not unpacked into $work/ads"
done
env -u FENWIX_REGISTRY "$work/pkg-config-game"
env -u FENWIX_REGISTRY "$work/cmake-game/game"
mode_is "$store/registry.db" "root:root 644"

# Purging: nothing of the packages is left, the store is as the games left it.
(cd "$store" && find . -type f -exec sha256sum {} + | sort) >"$work/store-before"
apt purge $packages
for package in $packages; do
    ! installed "$package" || fail "$package is still known to dpkg after purging"
done
while IFS= read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        dpkg -S "$path" >/dev/null 2>&1 || fail "purging left $path"
    fi
done <"$work/installed-files"
[ -d "$store" ] || fail "purging removed the store $store"
[ -s "$work/store-before" ] || fail "the games left nothing in $store"
(cd "$store" && find . -type f -exec sha256sum {} + | sort) >"$work/store-after"
cmp -s "$work/store-before" "$work/store-after" || {
    diff "$work/store-before" "$work/store-after" >&2
    fail "purging changed the store's data"
}
echo "installed, played against and purged: $packages; the store kept:"
cat "$work/store-after"
