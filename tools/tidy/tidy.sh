#!/usr/bin/env bash
# clang-tidy over the library's sources as each system's build compiles them (make tidy): the
# sources of the layer folders of layers.txt that the Linux build compiles, with its compile
# commands, and those the x86_64 Windows build compiles, with that build's. Configured build
# folders are enough: no source of the library includes a generated header. A finding, a source
# clang cannot read, or a layer source that neither build compiles fails the run.
#
# Usage (from the source root): tools/tidy/tidy.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail

linux=$(realpath "$1")
windows=$(realpath "$2")
root=$(pwd)
for build in "$linux" "$windows"; do
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "$build has no compile commands: configure it with CMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
        exit 1
    fi
done
mapfile -t layers < <(grep -v '^#' layers.txt)

# Paths below the layer folders, backends included: the sources to check and the headers whose
# findings count.
root_pattern=$(printf '%s' "$root" | sed 's/[]^$.*+?(){}|\\[]/\\&/g')
under="^$root_pattern/($(IFS='|'; echo "${layers[*]}"))/"

# The layer sources a build folder's compile commands name, one a line.
sources() {
    jq -r '.[].file' "$1/compile_commands.json" | { grep -E "$under" || true; } | sort -u
}

# clang-tidy without its count of the warnings it left out in headers of other projects.
tidy() {
    clang-tidy --quiet --header-filter="$under" "$@" 2>&1 |
        sed '/^[0-9]* warnings\{0,1\} generated\.$/d'
}

mapfile -t linux_sources < <(sources "$linux")
mapfile -t windows_sources < <(sources "$windows")
# A git pathspec's * matches across folders: core/*.cpp is every source below core/.
missing=$(comm -23 <(git ls-files -- "${layers[@]/%//*.cpp}" | sed "s|^|$root/|" | sort -u) \
                   <(printf '%s\n' "${linux_sources[@]}" "${windows_sources[@]}" | sort -u))
if [ -n "$missing" ]; then
    printf 'Compiled by neither build, so never checked:\n%s\n' "$missing" >&2
    exit 1
fi

# The Windows build's commands are MinGW-w64's g++'s. clang reads them as the same target, with
# the same C++ library and system headers, named here because clang does not find a GCC
# installation of Debian's "12-posix" kind; GCC's own compiler headers (stddef.h, intrinsics) are
# clang's. The one option of GCC's alone that CMake gives, for a DLL's hidden inline functions, is
# left out of a copy of the commands.
gxx=$(jq -r --arg file "${windows_sources[0]}" \
          'first(.[] | select(.file == $file)) | .command | split(" ")[0]' \
          "$windows/compile_commands.json")
compiler_headers=" $(realpath -m "$("$gxx" -print-file-name=include)") \
$(realpath -m "$("$gxx" -print-file-name=include-fixed)") "
windows_args=(--extra-arg=--target="$("$gxx" -dumpmachine)" --extra-arg=-nostdinc++
              --extra-arg=-nostdlibinc)
while read -r dir; do
    dir=$(realpath -m "$dir")
    case "$compiler_headers" in *" $dir "*) continue ;; esac
    windows_args+=(--extra-arg=-isystem"$dir")
done < <("$gxx" -xc++ -E -v /dev/null 2>&1 |
         sed -n '/^#include <\.\.\.> search starts here:$/,/^End of search list\.$/s/^ //p')
mkdir -p "$windows/tidy"
sed 's/ -fno-keep-inline-dllexport / /' "$windows/compile_commands.json" \
    >"$windows/tidy/compile_commands.json"

status=0
echo "clang-tidy: ${#linux_sources[@]} sources of the Linux build"
tidy -p "$linux" "${linux_sources[@]}" || status=1
echo "clang-tidy: ${#windows_sources[@]} sources of the Windows build ($gxx)"
tidy -p "$windows/tidy" "${windows_args[@]}" "${windows_sources[@]}" || status=1
exit $status
