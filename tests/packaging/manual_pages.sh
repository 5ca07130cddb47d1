#!/bin/sh
# Every manual page in docs/ renders without a single warning, as man would show it.
# Usage: manual_pages.sh <source folder>
set -eu
docs=$1/docs
command -v groff >/dev/null || { echo "SKIP: groff is not installed"; exit 77; }
failed=0
found=0
for page in "$docs"/*.1; do
    [ -e "$page" ] || continue
    found=1
    # Warnings go to standard error whatever the status: any output at all is a fault.
    out=$(groff -man -ww -z "$page" 2>&1) || { echo "FAIL: groff cannot render $page"; failed=1; }
    [ -z "$out" ] || { echo "FAIL: groff warns about $page:"; echo "$out"; failed=1; }
    if command -v mandoc >/dev/null; then
        out=$(mandoc -T lint -W warning "$page" 2>&1) || true
        [ -z "$out" ] || { echo "FAIL: mandoc warns about $page:"; echo "$out"; failed=1; }
    else
        echo "note: mandoc is not installed, only groff checked $page"
    fi
done
[ "$found" = 1 ] || { echo "FAIL: no manual page in $docs"; failed=1; }
exit $failed
