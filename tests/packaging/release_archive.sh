# Sourced by the tests of the Windows release archive, with build (the x86_64 build folder) and
# source (the source tree) set: version is the build's, archive the zip that make dist-windows
# wrote for it; the test ends when the archive is missing.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
archive="$source/dist/fenwix-$version-windows.zip"
[ -f "$archive" ] || { echo "no $archive: run make dist-windows" >&2; exit 1; }
