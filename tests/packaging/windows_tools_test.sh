#!/bin/sh
# The publisher's tools of the Windows release archive (tools/fenwix-sign.exe,
# tools/fenwix-publish.exe) under wine64 do what the Linux ones do, and each side takes what the
# other made:
# - fenwix-publish.exe writes the sample catalogue's site byte for byte as the Linux tool does
#   (answers, archives, pages, nginx routing), and its signed site verifies with the Linux
#   fenwix-sign;
# - fenwix-sign.exe keygen makes a key pair, the secret key for its user alone, and refuses to
#   write over one, leaving it as it was;
# - fenwix-sign.exe answer signs an answer in place (the file replaced) with the Windows key, and
#   the Linux fenwix-sign verifies it; fenwix-sign.exe verify takes an answer signed on Linux.
# Usage: windows_tools_test.sh BUILD_DIR SOURCE_DIR   (the x86_64 build, FENWIX_TOOLS_BUILD the
# Linux build, else the source tree's build/; with WINEPREFIX's server running, as
# tools/windows/run-tests.sh provides)
set -eu
build=$(realpath "$1")
source=$(realpath "$2")
linux=$(realpath "${FENWIX_TOOLS_BUILD:-$source/build}")/tools
. "$source/tests/packaging/release_archive.sh"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$archive" -d "$work/zip"
cp -r "$source/tools/publish-sample" "$work/catalogue"
# The tools run in the work folder and are given relative names, which mean the same to both.
cd "$work"
win_sign() { "$wine" zip/tools/fenwix-sign.exe "$@"; }
win_publish() { "$wine" zip/tools/fenwix-publish.exe "$@"; }

win_publish catalogue/catalogue.txt windows-site >/dev/null
"$linux/fenwix-publish" catalogue/catalogue.txt linux-site
diff -r linux-site windows-site

win_sign keygen publisher >/dev/null
[ -s publisher.key ] && [ -s publisher.pub ]
# The secret key's access list grants the user alone (and the system itself, which Wine names in
# every list it reads back; Windows keeps the list as written, the user's entry alone); the
# public key is everyone's to read, as the folder gives it.
x86_64-w64-mingw32-gcc -std=c89 -pedantic-errors -Wall -Wextra -Werror -o file_access.exe \
    "$source/tests/packaging/file_access.c"
access() { "$wine" file_access.exe "$1" | tr -d '\r' | LC_ALL=C sort | tr '\n' ' '; }
[ "$(access publisher.key | sed 's/^S-1-5-18 //')" = "user " ] ||
    { echo "publisher.key may be opened by: $(access publisher.key)" >&2; exit 1; }
case " $(access publisher.pub)" in
*" S-1-1-0 "*) ;;
*) echo "publisher.pub may be opened by: $(access publisher.pub), not everyone" >&2; exit 1 ;;
esac
cp publisher.key publisher.key.before
status=0
win_sign keygen publisher >keygen-again.log 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -q 'cannot write publisher.key (it must not exist yet)' \
    keygen-again.log || ! cmp -s publisher.key publisher.key.before; then
    echo "a second keygen over publisher.key ended with $status:" >&2
    cat keygen-again.log >&2
    exit 1
fi

cp linux-site/site/answers/70/1.0.txt answer.txt
win_sign answer --key publisher.key --game-set 70 --version 1.0 --lifetime 1d \
    --root linux-site/site answer.txt >/dev/null
"$linux/fenwix-sign" verify --key publisher.pub --game-set 70 --version 1.0 \
    --root linux-site/site answer.txt >/dev/null

win_publish --key publisher.key catalogue/catalogue.txt signed-site >/dev/null
"$linux/fenwix-sign" verify --key publisher.pub --game-set 20 --version 3.0 \
    --root signed-site/site signed-site/site/answers/20/3.0.txt >/dev/null

"$linux/fenwix-sign" keygen linux >/dev/null
cp linux-site/site/answers/20/3.2.txt linux-answer.txt
"$linux/fenwix-sign" answer --key linux.key --game-set 20 --version 3.2 --lifetime 1h \
    --root linux-site/site linux-answer.txt >/dev/null
win_sign verify --key linux.pub --game-set 20 --version 3.2 --root linux-site/site \
    linux-answer.txt >/dev/null
