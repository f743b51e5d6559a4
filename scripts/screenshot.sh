#!/usr/bin/env bash
# Grabs the program's windows into PNG files (offscreen, no display needed).
# Usage: scripts/screenshot.sh [--preset NAME] [--first-start | --preview | --file-dialog] [out.png]
#        scripts/screenshot.sh [--preset NAME] --guide [DIR]
#   default: the entry window as it starts up in a folder holding only an empty first sender
#            (build/entry-window.png);
#   --first-start: a first start from the menu in an empty home without a print server, after
#            the missing-sender message (build/first-start.png);
#   --preview: a filled slip with its F9 preview beside the window on a 1920 x 1080 screen
#            (build/preview-beside.png);
#   --file-dialog: the save dialog of "PDFファイルに保存" on a Japanese desktop
#            (build/file-dialog.png);
#   --guide: every picture of the user's guide on a Japanese desktop with one printer, a private
#            print server's 360 dpi queue (build/guide-images/; `--guide docs/ja/images` makes
#            the committed ones), then checks that each is there and is a PNG.
#   --preset: the build to take the programs from (default dev; CI passes the build it tested).
# The boxes the start-up showed are listed on standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=dev
if [ "${1:-}" = --preset ]; then
    preset=${2:?--preset needs a name}
    shift 2
fi
first=0
guide=0
mode=()
default=$root/build/entry-window.png
case "${1:-}" in
--first-start) first=1; default=$root/build/first-start.png; shift ;;
--preview) mode=(--preview); default=$root/build/preview-beside.png; shift ;;
--file-dialog) mode=(--file-dialog); default=$root/build/file-dialog.png; shift ;;
--guide) guide=1; mode=(--guide); default=$root/build/guide-images; shift ;;
esac
out=$(realpath -m "${1:-$default}")
bin=$root/build/$preset
targets=(mivo_screenshot)
[ $guide -eq 0 ] || targets+=(mivo_slip_pdf mivo_private_cupsd)
(cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target "${targets[@]}" >/dev/null)
work=$(mktemp -d)
server_pid=
finish() {
    if [ -n "$server_pid" ]; then
        exec {SERVER[1]}>&- 2>/dev/null || true # closing its input ends the server
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

if [ $first -eq 1 ]; then
    (cd "$work" && HOME="$work" XDG_DATA_HOME= CUPS_SERVER="$work/no-cups.sock" QT_QPA_PLATFORM=offscreen \
        "$bin/app/mivo_screenshot" "$out")
    ls -d "$work/.local/share/mivo_duzidor" >&2
    echo "$out"
    exit 0
fi

printf '\r\n\r\n\r\n\r\n\r\n' >"$work/my0.txt"
# A desktop-sized screen, so that the preview finds room beside the window.
echo '{"screens": [{"name": "s", "x": 0, "y": 0, "width": 1920, "height": 1080}]}' >"$work/screen.json"
desktop=(LANG=ja_JP.UTF-8 QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json")
if [ $guide -eq 1 ]; then
    # A home of its own (the save dialog opens in its documents folder) and a print server of
    # its own with one queue, the default, so that no picture depends on this machine's printers.
    mkdir -p "$work/home/Documents" "$out"
    desktop+=(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME= XDG_CACHE_HOME="$work/home/.cache")
    coproc SERVER { "$bin/tests/e2e/mivo_private_cupsd" Office-Printer 360; }
    server_pid=$SERVER_PID
    read -r line <&"${SERVER[0]}"
    desktop+=("$line") # CUPS_SERVER=<socket>
    read -r _ <&"${SERVER[0]}"
fi
(cd "$work" && env "${desktop[@]}" "$bin/app/mivo_screenshot" "${mode[@]}" "$out")

if [ $guide -eq 1 ]; then
    # The calibration sheet as printed, its upper part where the crosses are.
    "$bin/slip/mivo_slip_pdf" --calibration 0 "$work/sheet.pdf" 600
    pdftoppm -png -r 80 -x 0 -y 0 -W 661 -H 420 -singlefile "$work/sheet.pdf" "$out/calibration-sheet"
    missing=0
    for picture in entry-window preview-beside adjustment-millimetres file-dialog calibration-sheet \
        preview/preview-{0..5}; do
        file=$out/$picture.png
        if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
            echo "screenshot: $file was not made" >&2
            missing=1
        fi
    done
    [ $missing -eq 0 ] || exit 1
    echo "screenshot: the guide's 11 pictures are in $out"
    exit 0
fi
echo "$out"
