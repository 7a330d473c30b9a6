#!/bin/sh
# The Debian packages of the source tree, built as make dist-deb builds them
# (tools/debian/build-debs.sh: dpkg-buildpackage, then lintian, which must report no error or
# warning), then, as root only, installed, played against and purged (debian_install.sh, in a
# mount namespace of its own). Not as root, or with the packages already installed for real on
# this machine, the install is skipped (exit 77) once the build and lintian have passed.
# Usage: debian_packages_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(realpath "$1")
source=$(realpath "$2")

for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null ||
        { echo "FAILED: no $tool here: make dist-deb installs the packages it needs" >&2; exit 1; }
done

work=$(mktemp -d)
made_games=""
cleanup() {
    [ -z "$made_games" ] || rmdir /var/games 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The suite runs beside this build: a few jobs, as many as the machine has up to four.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
if ! "$source/tools/debian/build-debs.sh" "$source" "$work/dist" "$jobs" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "FAILED: the packages did not build, or lintian found errors or warnings (above)" >&2
    exit 1
fi
grep '^dpkg-buildpackage took' "$work/build.log"
sed -n '/^lintian /,$p' "$work/build.log"
if sed -n '/^lintian /,$p' "$work/build.log" | grep -q '^[EW]: '; then
    echo "FAILED: lintian reported errors or warnings" >&2
    exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: installing and purging the packages needs root"
    exit 77
fi
# The suite of another checkout may run this test on the same machine: the packages are installed
# by one run at a time, and each looks for them only once it holds the lock.
exec 9>/run/lock/fenwix-debian-packages-test
flock 9
for package in libfenwix1 libfenwix-dev fenwix-tools; do
    if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.[^n]'; then
        echo "SKIPPED: $package is installed on this machine; the test would purge it"
        exit 77
    fi
done
# The mount point of the run's own /var/games.
if [ ! -d /var/games ]; then
    mkdir -m 0755 /var/games
    made_games=yes
fi
unshare --mount --propagation private \
    sh "$source/tests/packaging/debian_install.sh" "$build" "$source" "$work/dist"
