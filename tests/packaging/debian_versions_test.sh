#!/bin/sh
# tools/debian/check-versions.sh, which debian/rules runs before every package build: the tree
# as it is agrees with itself, and a copy whose CMakeLists.txt names another version is refused
# with what disagrees. A minor or patch release needs a new changelog entry; a major one changes
# the soname, so the runtime package and its files must be renamed too.
# Usage: debian_versions_test.sh SOURCE_DIR
set -eu
source=$1
check="$source/tools/debian/check-versions.sh"
"$check" "$source"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
current=$(sed -n 's/^project(fenwix VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$source/CMakeLists.txt")
major=${current%%.*}
failed=0
# Each case: the version CMakeLists.txt is given, and a line the refusal must hold.
while IFS='|' read -r version expected; do
    rm -rf "$work/tree"
    mkdir "$work/tree"
    cp -r "$source/debian" "$work/tree/"
    sed "s/^project(fenwix VERSION $current /project(fenwix VERSION $version /" \
        "$source/CMakeLists.txt" >"$work/tree/CMakeLists.txt"
    if "$check" "$work/tree" >"$work/out" 2>&1; then
        echo "FAILED: version $version was taken with debian/ as it is"
        failed=1
    elif ! grep -qF "$expected" "$work/out"; then
        echo "FAILED: version $version was refused without \"$expected\":"
        cat "$work/out"
        failed=1
    fi
done <<CASES
$major.0.1|debian/changelog's newest entry is
$major.1.0|dch -v $major.1.0-1 adds one
$((major + 1)).0.0|the runtime package of debian/control is 'libfenwix$major', not libfenwix$((major + 1))
$((major + 1)).0.0|debian/libfenwix$major.symbols is not named for libfenwix$((major + 1))
$((major + 1)).0.0|libfenwix-dev does not depend on libfenwix$((major + 1))
CASES
exit $failed
