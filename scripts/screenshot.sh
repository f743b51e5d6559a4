#!/usr/bin/env bash
# Grabs the entry window, as it starts up in a folder holding only an empty first sender, into
# a PNG (offscreen, no display needed). Usage: scripts/screenshot.sh [out.png]    default: build/entry-window.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/entry-window.png}")
(cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev --target mivo_screenshot >/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\r\n\r\n\r\n\r\n\r\n' >"$work/my0.txt"
(cd "$work" && QT_QPA_PLATFORM=offscreen "$root/build/dev/app/mivo_screenshot" "$out")
echo "$out"
