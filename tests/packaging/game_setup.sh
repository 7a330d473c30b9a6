# What the game tests share, sourced with build and source set: a work folder removed at the end,
# the build installed into $prefix, the publisher's half on loopback (tools/publish-sample/serve.sh:
# the sample catalogue published and served by nginx over HTTPS, the report inbox) on $port with
# its test CA's certificate in $ca, which the games are given as their only root, and the update
# page on $page_port over plain HTTP, an empty ads folder, and for a Windows build its architecture, Wine, and the prefix's registry
# filled afresh.
work=$(mktemp -d)
service="$work/service"
cleanup() {
    "$source/tools/publish-sample/serve.sh" stop "$service" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# The service runs the Linux build's tools: for a Windows build, FENWIX_TOOLS_BUILD's, or else
# those of the source tree's build/ (make build).
tools_build=$build
[ ! -f "$build/fenwix.dll" ] || tools_build=${FENWIX_TOOLS_BUILD:-$source/build}
"$source/tools/publish-sample/serve.sh" start "$tools_build" "$service" >/dev/null
port=$(cat "$service/port")
page_port=$(cat "$service/page.port")
ca="$service/tls/ca.pem"
mkdir -p "$work/ads"

if [ -f "$build/fenwix.dll" ]; then
    arch=$(sed -n 's/^CMAKE_SYSTEM_PROCESSOR:[A-Z]*=//p' "$build/CMakeCache.txt")
    [ -n "$arch" ] || arch=x86_64
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
fi

# Fills the Wine prefix's registry with the demo's .reg text, pointing at the service and the
# ads folder, in the 32-bit view of HKEY_LOCAL_MACHINE that fenwix.dll reads (wine64's regedit
# names it SOFTWARE\WOW6432Node). What an earlier run left goes first, in the registry and in the
# ads folder: with its check made and its ads in place, the game would neither check nor fetch
# again. A user's overlay goes too (HKEY_CURRENT_USER\Software\Orvak), whose values the game
# would read over the machine's.
fill_wine_registry() {
    "$source/tools/demo/store-reg.sh" --wow64 "$port" \
        "$("$wine" winepath -w "$ca" 2>/dev/null)" "$page_port" \
        "$("$wine" winepath -w "$work/ads" 2>/dev/null)" \
        'C:\Games\Target Practice' 'C:\Games\2002' >"$work/store.reg"
    "$wine" reg delete 'HKLM\SOFTWARE\WOW6432Node\Orvak' /f >/dev/null 2>&1 || true
    "$wine" reg delete 'HKCU\Software\Orvak' /f >/dev/null 2>&1 || true
    rm -rf "$work/ads" && mkdir "$work/ads"
    "$wine" regedit /S "$("$wine" winepath -w "$work/store.reg" 2>/dev/null)"
}
