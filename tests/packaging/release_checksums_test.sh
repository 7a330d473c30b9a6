#!/bin/sh
# A release's checksums and their signature, as a studio checks a download: sha256sum -c passes
# on the files as written and fails on a changed one; the signature, made with a key in
# fenwix-sign's form, verifies with openssl against the public key the games are given, and fails
# over changed checksums; a signature never stays beside checksums made again without a key.
# Usage: release_checksums_test.sh SOURCE_FOLDER
set -eu

source=$1
sums="$source/tools/release/checksums.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

release="$work/dist"
mkdir -p "$release"
printf 'package' >"$release/libfenwix1_1.0.0-1_amd64.deb"
printf 'changes' >"$release/fenwix_1.0.0-1_amd64.changes"
printf 'archive' >"$release/fenwix-1.0.0-windows.zip"
printf 'not part of the release' >"$release/notes.txt"
(umask 077 && openssl genpkey -algorithm ed25519 -out "$work/publisher.key")
# The public key as the games hold it (fenwix-sign keygen's .pub: the 32 bytes in base64), made
# into the PEM that openssl reads: the fixed DER head of an Ed25519 public key, then the bytes.
openssl pkey -in "$work/publisher.key" -pubout -outform DER | tail -c 32 | base64 >"$work/publisher.pub"
{
    printf '\060\052\060\005\006\003\053\145\160\003\041\000'
    base64 -d "$work/publisher.pub"
} | openssl pkey -pubin -inform DER -out "$work/publisher.pem"

verify() {
    base64 -d "$release/SHA256SUMS.sig" >"$work/signature"
    openssl pkeyutl -verify -pubin -inkey "$work/publisher.pem" -rawin -in "$release/SHA256SUMS" \
        -sigfile "$work/signature" >/dev/null 2>&1
}

"$sums" "$release" "$work/publisher.key" >/dev/null
[ "$(cut -d ' ' -f 3 "$release/SHA256SUMS" | tr '\n' ' ')" = \
    "fenwix-1.0.0-windows.zip fenwix_1.0.0-1_amd64.changes libfenwix1_1.0.0-1_amd64.deb " ] ||
    fail "SHA256SUMS lists $(cut -d ' ' -f 3 "$release/SHA256SUMS" | tr '\n' ' ')"
(cd "$release" && sha256sum -c --quiet SHA256SUMS) || fail "sha256sum -c refused the release"
verify || fail "the signature does not verify"

printf 'changed' >"$release/fenwix-1.0.0-windows.zip"
if (cd "$release" && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1); then
    fail "sha256sum -c took a changed archive"
fi
"$sums" "$release" >/dev/null
[ ! -e "$release/SHA256SUMS.sig" ] || fail "a signature stayed beside checksums made without a key"
"$sums" "$release" "$work/publisher.key" >/dev/null
printf '%s  extra\n' "$(sha256sum "$release/notes.txt" | cut -d ' ' -f 1)" >>"$release/SHA256SUMS"
if verify; then
    fail "the signature verified over changed checksums"
fi
if "$sums" "$release" "$work/missing.key" >/dev/null 2>&1; then
    fail "a key that cannot be read was taken"
fi
echo "release checksums: checked, signed and refused when changed"
