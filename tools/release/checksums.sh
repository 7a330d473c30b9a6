#!/bin/sh
# The checksums of a release: SHA256SUMS in FOLDER over every file of the release there (the
# Debian packages with their .changes and .buildinfo, the Windows archive), in sha256sum's own
# form, so that `sha256sum -c SHA256SUMS` checks a download. With a key (the publisher's secret
# key, as fenwix-sign keygen writes it: PKCS#8 PEM, Ed25519), SHA256SUMS.sig too: the signature
# of SHA256SUMS's bytes, in base64 on one line, made and checked with openssl alone, against the
# public key in PEM (`openssl pkey -in publisher.key -pubout -out publisher.pem`):
#
#   base64 -d SHA256SUMS.sig > sig && openssl pkeyutl -verify -pubin -inkey publisher.pem \
#       -rawin -in SHA256SUMS -sigfile sig
#
# The checksums are written next to the old ones and moved in place only when complete, and a
# signature is never left beside checksums it was not made over.
#
#   checksums.sh FOLDER [SECRET_KEY_FILE]
set -eu

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: checksums.sh FOLDER [SECRET_KEY_FILE]" >&2; exit 2; }
folder=$1
key=${2:-}
[ -d "$folder" ] || { echo "checksums.sh: no folder $folder" >&2; exit 1; }
if [ -n "$key" ] && [ ! -r "$key" ]; then
    echo "checksums.sh: cannot read the key $key" >&2
    exit 1
fi

cd "$folder"
rm -f SHA256SUMS.sig SHA256SUMS.new SHA256SUMS.sig.new
files=$(find . -maxdepth 1 -type f \( -name '*.deb' -o -name '*.changes' -o -name '*.buildinfo' \
    -o -name '*.zip' \) | sed 's|^\./||' | LC_ALL=C sort)
[ -n "$files" ] || { echo "checksums.sh: no release files in $folder" >&2; exit 1; }
# The names come from this folder's own listing, one a line; none holds a new line.
printf '%s\n' "$files" | while IFS= read -r name; do sha256sum -- "$name"; done >SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS
echo "$(wc -l <SHA256SUMS) files in $folder/SHA256SUMS"
if [ -n "$key" ]; then
    openssl pkeyutl -sign -inkey "$key" -rawin -in SHA256SUMS | base64 -w 0 >SHA256SUMS.sig.new
    echo >>SHA256SUMS.sig.new
    mv SHA256SUMS.sig.new SHA256SUMS.sig
    echo "signed: $folder/SHA256SUMS.sig"
fi
