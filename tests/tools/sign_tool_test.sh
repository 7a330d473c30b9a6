#!/bin/sh
# fenwix-sign as a publisher runs it: key pairs (the secret key its owner's alone, OpenSSL's form),
# an answer signed with the archives it announces and signed again, what verify says in words of
# each way an answer or an archive can be wrong, and a block made with standard tools alone.
# Usage: sign_tool_test.sh FENWIX_SIGN
set -eu
sign=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs fenwix-sign; expects the exit status $1 and the text $2 in what it printed.
expect() {
    status=$1 text=$2
    shift 2
    code=0
    "$sign" "$@" >out.txt 2>&1 || code=$?
    [ "$code" -eq "$status" ] || fail "fenwix-sign $* ended with $code, not $status: $(cat out.txt)"
    grep -qF -- "$text" out.txt || fail "fenwix-sign $* did not say \"$text\": $(cat out.txt)"
}

expect 0 "public key: publisher.pub" keygen publisher
[ "$(stat -c %a publisher.key)" = 600 ] || fail "the secret key is readable by others"
[ "$(wc -c <publisher.pub)" -eq 45 ] || fail "the public key is not one line of base64"
cp publisher.key before.key
expect 1 "must not exist yet" keygen publisher
cmp -s publisher.key before.key || fail "keygen changed an existing key"
# OpenSSL reads the secret key and finds the same public key.
[ "$(openssl pkey -in publisher.key -pubout -outform DER | tail -c 32 | base64)" = "$(cat publisher.pub)" ] ||
    fail "OpenSSL does not read the secret key as the same key"

mkdir -p site/ads
printf 'PK archive of ad 11' >site/ads/11.zip
printf 'PK archive of ad 12' >site/ads/12.zip
printf 'CheckDownloadableUpdate\r\ntrue\r\n1.1\r\n1\r\nFix\r\n2\r\n11\r\n2001\r\nhttp://127.0.0.1:9/ads/11.zip\r\n12\r\n3003\r\nhttp://127.0.0.1:9/ads/12.zip\r\n' >answer.txt
cp answer.txt unsigned.txt

expect 0 "signed answer.txt: game set 70" answer --key publisher.key --game-set 70 --version 1.0 \
    --version 1.0.1 --lifetime 1h --root site answer.txt
expect 0 "verified" verify --key publisher.pub --game-set 70 --version 1.0.1 --root site answer.txt
grep -q "ad 11: archive verified" out.txt || fail "the archive of ad 11 was not verified"
# Without the archives at hand, the answer is still checked; the archives are said to be unchecked.
expect 0 "archive not checked: cannot connect" verify --key "$(cat publisher.pub)" answer.txt
# Signing again replaces the block.
expect 0 "every version" answer --key publisher.key --game-set 70 --every-version --lifetime 2d \
    --root site answer.txt
[ "$(grep -c '^SignedAnswer 1' answer.txt)" -eq 1 ] || fail "signing again left two blocks"
[ "$(grep -c '^signature ' answer.txt)" -eq 1 ] || fail "signing again left two signatures"

# What verify says of each fault, with its exit status.
expect 1 "the answer is not signed" verify --key publisher.pub unsigned.txt
sed 's|127.0.0.1:9/ads/12|127.0.0.1:9/ads/13|' answer.txt >changed.txt
expect 1 "the signature does not match" verify --key publisher.pub changed.txt
expect 0 "" keygen other
expect 1 "the signature does not match" verify --key other.pub answer.txt
expect 1 "it is for game set 70, not 71" verify --key publisher.pub --game-set 71 answer.txt
expect 0 "verified" verify --key publisher.pub --version 9.9 answer.txt
cp unsigned.txt version.txt
expect 0 "" answer --key publisher.key --game-set 70 --version 1.0 --lifetime 1h --root site \
    version.txt
expect 1 "does not answer version \"2.0\"" verify --key publisher.pub --version 2.0 version.txt
cp site/ads/11.zip site/ads/11.zip.old
printf 'PK archive of ad 1X' >site/ads/11.zip
expect 1 "PROBLEM: the SHA-256 of site/ads/11.zip is" verify --key publisher.pub --root site answer.txt
printf 'PK archive of ad 11, and more' >site/ads/11.zip
expect 1 "bytes, signed 19" verify --key publisher.pub --root site answer.txt
mv site/ads/11.zip.old site/ads/11.zip
expect 1 "no update answer" answer --key publisher.key --game-set 70 --every-version --lifetime 1h \
    --root site site/ads/11.zip
expect 1 "ad 11: cannot read" answer --key publisher.key --game-set 70 --every-version \
    --lifetime 1h --root empty unsigned.txt
cmp -s unsigned.txt answer.txt && fail "a failed signing wrote the answer"
cp unsigned.txt expiring.txt
expect 0 "" answer --key publisher.key --game-set 70 --every-version --lifetime 1s --root site \
    expiring.txt
sleep 2
expect 1 "PROBLEM: it expired at" verify --key publisher.pub expiring.txt

# The usage: wrong commands and options are refused with status 2.
expect 2 "usage:" sign
expect 2 "usage:" answer --key publisher.key --game-set 70 --lifetime 1h answer.txt
expect 2 "lifetime" answer --key publisher.key --game-set 70 --every-version --lifetime soon \
    answer.txt
expect 2 "unknown option --force" verify --force --key publisher.pub answer.txt

# A block made with standard tools alone, as docs/SIGNED-ANSWERS.md shows, with OpenSSL's key.
openssl genpkey -algorithm ed25519 -out tools.key 2>/dev/null
openssl pkey -in tools.key -pubout -outform DER | tail -c 32 | base64 >tools.pub
cp unsigned.txt tools.txt
{
    printf 'SignedAnswer 1\r\ngameset 70\r\nversion *\r\n'
    printf 'expires %s\r\n' "$(($(date +%s) + 86400))"
    for id in 11 12; do
        printf 'ad %s %s %s\r\n' "$id" "$(stat -c %s site/ads/$id.zip)" \
            "$(sha256sum site/ads/$id.zip | cut -d ' ' -f 1)"
    done
} >>tools.txt
printf 'signature %s\r\n' "$(openssl pkeyutl -sign -inkey tools.key -rawin -in tools.txt | base64 -w 0)" >>tools.txt
expect 0 "verified" verify --key tools.pub --root site tools.txt
# And fenwix-sign signs with OpenSSL's key.
expect 0 "signed" answer --key tools.key --game-set 70 --every-version --lifetime 1h --root site \
    tools.txt
expect 0 "verified" verify --key tools.pub --root site tools.txt

[ "$failures" -eq 0 ] || exit 1
echo "fenwix-sign: every case as expected"
