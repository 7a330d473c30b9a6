#!/bin/sh
# A test program run by hand, without FENWIX_REGISTRY, must leave the machine's store and the
# user's overlay alone: it runs each PROGRAM with FILTER for a user whose home is empty, then
# checks that the home is still empty, that /var/games/orvak is as it was (absent stays absent),
# and that the program removed the folder it made for its own store.
# Usage: own_store_test.sh PROGRAM FILTER [PROGRAM FILTER ...]
set -eu
machine=/var/games/orvak

# What there is to see of the machine's store folder: each entry with its kind, size and times.
machine_state() {
    if [ -e "$machine" ] || [ -L "$machine" ]; then
        find "$machine" -printf '%p %y %s %T@ %C@\n' | LC_ALL=C sort
    else
        echo "$machine: absent"
    fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/fenwix-own-store.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
while [ $# -ge 2 ]; do
    program=$1
    filter=$2
    shift 2
    name=$(basename "$program")
    rm -rf "$work/home" "$work/tmp"
    mkdir "$work/home" "$work/tmp"
    before=$(machine_state)
    if ! env -u FENWIX_REGISTRY HOME="$work/home" XDG_STATE_HOME="$work/home/state" \
        TMPDIR="$work/tmp" "$program" --gtest_filter="$filter" >"$work/output" 2>&1; then
        cat "$work/output"
        echo "$name failed"
        failed=1
    elif ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' "$work/output"; then
        cat "$work/output"
        echo "$name ran no test for $filter"
        failed=1
    fi
    if [ -n "$(ls -A "$work/home")" ]; then
        echo "$name wrote into the user's home:"
        find "$work/home"
        failed=1
    fi
    if [ -n "$(find "$work/tmp" -maxdepth 1 -name 'fenwix-tests-*')" ]; then
        echo "$name left its store's folder behind:"
        find "$work/tmp" -maxdepth 1 -name 'fenwix-tests-*'
        failed=1
    fi
    after=$(machine_state)
    if [ "$before" != "$after" ]; then
        echo "$name changed $machine; before:"
        echo "$before"
        echo "after:"
        echo "$after"
        failed=1
    fi
done
exit $failed
