#!/bin/sh
# Prints the machine store of the demo as .reg text (REGEDIT4), the form both the Linux store's
# tool and Windows' regedit import: the library's settings pointing at the sample update
# service on 127.0.0.1, and the records of two installed games. Target Practice (7001) is the
# sample game, whose update check is due; 2002 is another game of the publisher.
#
#   store-reg.sh [--wow64] PORT CA_FILE PAGE_PORT ADS_FOLDER GAME_FOLDER OTHER_GAME_FOLDER
#                [UPDATE_KEY]
#
# The games ask the service over TLS on PORT ("updatetls") and post their error reports to its
# https:// report address, trusting only the CA whose certificate is in CA_FILE ("updateca"): the
# ads' https:// archives follow from the answer. The update page is on PAGE_PORT, over plain
# HTTP: the player's browser, which opens it, does not trust that CA.
#
# UPDATE_KEY, when given, is the publisher's public key (base64) that the installer writes as
# "updatekey": the games then accept only update answers and ad archives signed with it.
#
# The folders are given in the form of the system that reads the store; backslashes and quotes
# in them are escaped as .reg strings need.
#
# --wow64 names the keys as a 64-bit regedit (Windows' own, or wine64's) must be given them.
# fenwix.dll keeps HKEY_LOCAL_MACHINE in the 32-bit view, where the publisher's 32-bit installers
# write; a 64-bit regedit imports into the 64-bit view, where the 32-bit view of SOFTWARE is
# named SOFTWARE\WOW6432Node. Without it the keys are SOFTWARE\Orvak, as the Linux store and a
# 32-bit installer name them.
set -eu

usage="usage: $0 [--wow64] PORT CA_FILE PAGE_PORT ADS_FOLDER GAME_FOLDER OTHER_GAME_FOLDER [UPDATE_KEY]"
root='HKEY_LOCAL_MACHINE\SOFTWARE\Orvak'
if [ "${1:-}" = --wow64 ]; then
    root='HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Orvak'
    shift
fi
[ $# -eq 6 ] || [ $# -eq 7 ] || { echo "$usage" >&2; exit 2; }
port=$1
ca=$2
page_port=$3
shift 3

text() { printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"]/\\&/g')"; }
dword() { printf 'dword:%08x' "$1"; }

key_line=""
if [ $# -eq 4 ]; then
    key_line="\"updatekey\"=$(text "$4")"
fi

# A game's record: id, game set, skinned game, version, install folder; its check is due.
game() {
    cat <<REG

[$root\\games\\$1]
"gamesetid"=$(dword "$2")
"skinnedgameid"=$(dword "$3")
"version"="$4"
"checkdays"=$(dword 7)
"lastcheckdate"=$(dword 0)
"installdir"=$(text "$5")
REG
}

cat <<REG
REGEDIT4

[$root]
"updatehost"="127.0.0.1"
"updateport"=$(dword "$port")
"updatetls"=$(dword 1)
"updateca"=$(text "$ca")
"updateservlet"="/update"
"updateurl"="http://127.0.0.1:$page_port/update-page.html"
"debugurl"="https://127.0.0.1:$port/report"
"addir"=$(text "$1")
"adinterval"=$(dword 1)
"adminseconds"=$(dword 3)
REG
[ -z "$key_line" ] || printf '%s\n' "$key_line"
game 7001 70 701 1.0 "$2"
game 2002 20 201 3.2 "$3"
