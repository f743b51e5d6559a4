#!/usr/bin/env bash
# Grabs the entry window into a PNG (offscreen, no display needed).
# Usage: scripts/screenshot.sh [--first-start | --preview | --file-dialog] [out.png]
#   default: as it starts up in a folder holding only an empty first sender
#            (build/entry-window.png);
#   --first-start: a first start from the menu in an empty home without a print server, after
#            the missing-sender message (build/first-start.png);
#   --preview: a filled slip with its F9 preview beside the window on a 1920 x 1080 screen
#            (build/preview-beside.png);
#   --file-dialog: the save dialog of "PDFファイルに保存" on a Japanese desktop
#            (build/file-dialog.png).
# The boxes the start-up showed are listed on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=0
mode=()
default=$root/build/entry-window.png
case "${1:-}" in
--first-start) first=1; default=$root/build/first-start.png; shift ;;
--preview) mode=(--preview); default=$root/build/preview-beside.png; shift ;;
--file-dialog) mode=(--file-dialog); default=$root/build/file-dialog.png; shift ;;
esac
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
    # A desktop-sized screen, so that the preview finds room beside the window.
    echo '{"screens": [{"name": "s", "x": 0, "y": 0, "width": 1920, "height": 1080}]}' >"$work/screen.json"
    (cd "$work" && LANG=ja_JP.UTF-8 QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" \
        "$root/build/dev/app/mivo_screenshot" "${mode[@]}" "$out")
fi
echo "$out"
