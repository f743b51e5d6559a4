#!/usr/bin/env bash
# Grabs the entry window into a PNG (offscreen, no display needed).
# Usage: scripts/screenshot.sh [--first-start] [out.png]
#   default: as it starts up in a folder holding only an empty first sender
#            (build/entry-window.png);
#   --first-start: a first start from the menu in an empty home without a print server, after
#            the missing-sender message (build/first-start.png).
# The boxes the start-up showed are listed on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=0
if [ "${1:-}" = --first-start ]; then
    first=1
    shift
fi
default=$root/build/entry-window.png
[ $first -eq 0 ] || default=$root/build/first-start.png
out=$(realpath -m "${1:-$default}")
(cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev --target mivo_screenshot >/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $first -eq 1 ]; then
    (cd "$work" && HOME="$work" XDG_DATA_HOME= CUPS_SERVER="$work/no-cups.sock" QT_QPA_PLATFORM=offscreen \
        "$root/build/dev/app/mivo_screenshot" "$out")
    ls -d "$work/.local/share/mivo_duzidor" >&2
else
    printf '\r\n\r\n\r\n\r\n\r\n' >"$work/my0.txt"
    (cd "$work" && QT_QPA_PLATFORM=offscreen "$root/build/dev/app/mivo_screenshot" "$out")
fi
echo "$out"
