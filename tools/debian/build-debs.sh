#!/bin/sh
# Builds the Debian packages (libfenwixMAJOR, libfenwix-dev, fenwix-tools, and their -dbgsym
# debug symbols) from the source tree with dpkg-buildpackage, then holds them to lintian: any
# error or warning fails the build; info and pedantic tags are shown. The .debs, .ddebs, .changes
# and .buildinfo go to OUT, replacing the ones an earlier run left there; nothing else in OUT is
# touched.
#
# dpkg-buildpackage writes beside the source folder, so the tree's files (those git knows and
# does not ignore, uncommitted changes included) are copied into a fresh folder first: the build
# neither reads nor writes the tree's build folders, and nothing lands beside the checkout.
# Usage: build-debs.sh SOURCE_DIR OUT JOBS
set -eu
source=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
jobs=$3

"$source/tools/debian/check-versions.sh" "$source"
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)

stage=$(mktemp -d "${TMPDIR:-/tmp}/fenwix-debs.XXXXXX")
trap 'rm -rf "$stage"' EXIT
tree="$stage/fenwix-${version%-*}"
mkdir "$tree"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Files deleted but not yet committed are listed too: only those still there are copied.
    git -C "$source" ls-files --cached --others --exclude-standard |
        while IFS= read -r file; do [ ! -e "$source/$file" ] || printf '%s\n' "$file"; done |
        tar -C "$source" -cf - --no-recursion -T - | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude=./build --exclude='./build-*' --exclude=./dist \
        --exclude='./demo-out*' --exclude=./serve-out -cf - . | tar -C "$tree" -xf -
fi

started=$(date +%s)
(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
    dpkg-buildpackage -us -uc -b)
echo "dpkg-buildpackage took $(($(date +%s) - started)) s with parallel=$jobs"

for old in "$out"/libfenwix*_* "$out"/fenwix-tools*_* "$out"/fenwix_*.changes \
    "$out"/fenwix_*.buildinfo; do
    [ ! -e "$old" ] || rm -f "$old"
done
for made in "$stage"/*.deb "$stage"/*.ddeb "$stage"/*.changes "$stage"/*.buildinfo; do
    [ ! -e "$made" ] || mv "$made" "$out/"
done

changes="$out/fenwix_${version}_$arch.changes"
echo "lintian $changes:"
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$changes"
