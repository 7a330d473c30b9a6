#!/bin/sh
# The build's one version (project() in CMakeLists.txt) against what debian/ says: the upstream
# part of debian/changelog's version must be it, and the runtime package and its files must carry
# its major number, which is the library's soname (libfenwix.so.MAJOR, package libfenwixMAJOR).
# debian/rules runs it before configuring, so no package is built with another version; the suite
# runs it too. Prints each disagreement and exits 1 if there is one.
# Usage: check-versions.sh SOURCE_DIR
set -eu
source=$1
cd "$source"

project=$(sed -n 's/^project(fenwix VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
if [ -z "$project" ]; then
    echo "no project(fenwix VERSION ...) line in CMakeLists.txt" >&2
    exit 1
fi
major=${project%%.*}
runtime=libfenwix$major
failed=0
disagree() {
    echo "debian/ disagrees with CMakeLists.txt's version $project: $*" >&2
    failed=1
}

changelog=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${changelog#*:}
upstream=${upstream%-*}
[ "$upstream" = "$project" ] ||
    disagree "debian/changelog's newest entry is $changelog (dch -v $project-1 adds one)"

packages=$(sed -n 's/^Package: *\(libfenwix[0-9][0-9]*\)$/\1/p' debian/control)
[ "$packages" = "$runtime" ] ||
    disagree "the runtime package of debian/control is '$packages', not $runtime"
grep -q "^Depends: $runtime (= \${binary:Version})" debian/control ||
    disagree "libfenwix-dev does not depend on $runtime (= \${binary:Version})"

for file in debian/libfenwix[0-9]*.*; do
    case $file in
    "debian/$runtime".*) ;;
    *) disagree "$file is not named for $runtime" ;;
    esac
done
first=$(head -n 1 "debian/$runtime.symbols" 2>/dev/null || true)
[ "$first" = "libfenwix.so.$major $runtime #MINVER#" ] ||
    disagree "debian/$runtime.symbols does not start with 'libfenwix.so.$major $runtime #MINVER#'"
exit $failed
