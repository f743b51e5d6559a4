#!/usr/bin/env bash
# The installable program, end to end: builds the Debian package, checks it with lintian,
# installs it with dpkg, checks the command-line tools and their manual pages are there, validates
# the installed desktop entry and AppStream metadata, starts
# the installed program as the menu does (its Exec line, in an empty home, offscreen, without a
# print server), and removes the package again, which must leave the user's files alone.
# Needs root or sudo for dpkg. Usage: scripts/ci-package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
app_id=example.mivo.duzidor
desktop=/usr/share/applications/$app_id.desktop

cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/deb/*.deb
cpack --preset deb >/dev/null
deb=$(echo build/package/deb/mivo-duzidor_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
# Qt's own texts in Japanese come with the package; apt brings the postal dictionary along.
dpkg-deb --field "$deb" Depends | grep -q 'qt6-translations-l10n' || { echo "no Qt translations in Depends" >&2; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q 'libcups2' || { echo "no libcups2 in Depends" >&2; exit 1; }
dpkg-deb --field "$deb" Recommends | grep -q 'skkdic-extra' || { echo "no postal dictionary in Recommends" >&2; exit 1; }

# Warnings fail too: each one is either fixed or explained (and overridden) in docs/building.md.
lintian --fail-on error,warning "$deb"

# dpkg waits for no one: retry while another install holds the package lock.
dpkg_locked() {
    local out
    for _ in $(seq 180); do
        if out=$("${sudo[@]}" "$@" 2>&1); then
            echo "$out"
            return 0
        fi
        grep -qi 'lock' <<<"$out" || { echo "$out" >&2; return 1; }
        sleep 5
    done
    echo "$out" >&2
    return 1
}
dpkg_locked dpkg -i "$deb"
trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true; rm -rf "${home:-}"' EXIT

# The tools without the window come with the package, each with its manual pages.
tools="mivo_batch mivo_history mivo_transfer_cli mivo_postal mivo_slip_pdf"
for tool in $tools; do
    [ -x "/usr/bin/$tool" ] || { echo "the package installs no $tool" >&2; exit 1; }
    for page in "/usr/share/man/man1/$tool.1.gz" "/usr/share/man/ja/man1/$tool.1.gz"; do
        [ -f "$page" ] || { echo "no manual page $page" >&2; exit 1; }
    done
done
history_dir=$(mktemp -d)
mivo_history --folder "$history_dir" list >/dev/null || { echo "the installed mivo_history does not run" >&2; exit 1; }
rm -rf "$history_dir"

desktop-file-validate "$desktop"
# The Japanese guide: its pages, the pictures and pages they link to, its doc-base entry, and
# the program's --help, the menu entry and the manual page naming it.
guide=/usr/share/doc/mivo-duzidor/ja/index.html
[ -f "$guide" ] || { echo "the package installs no guide" >&2; exit 1; }
for page in "$(dirname "$guide")"/*.html; do
    for target in $(grep -o '\(href\|src\)="[^":#]*' "$page" | sed 's/^[a-z]*="//'); do
        [ -e "$(dirname "$guide")/$target" ] || { echo "$page: $target is not installed" >&2; exit 1; }
    done
done
grep -q "^Index: $guide\$" /usr/share/doc-base/mivo-duzidor || { echo "no doc-base entry" >&2; exit 1; }
mivo_duzidor --help | grep "$guide" >/dev/null || { echo "--help does not name the guide" >&2; exit 1; }
grep -q "^Exec=xdg-open $guide\$" "$desktop" || { echo "the menu entry does not open the guide" >&2; exit 1; }
zgrep -q "$guide" /usr/share/man/ja/man1/mivo_duzidor.1.gz || { echo "the manual page does not name the guide" >&2; exit 1; }
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
# The window manager groups the window with the entry by the command's name (WM_CLASS).
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
wm_class=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^StartupWMClass=//p' "$desktop")
[ "$(basename "${exec_line%% *}")" = "$wm_class" ] || { echo "StartupWMClass $wm_class is not the command" >&2; exit 1; }

# The menu starts the program in the home folder; a first start makes the data folder.
home=$(mktemp -d)
mkdir -m 700 "$home/run"
(cd "$home" && exec env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/run" CUPS_SERVER="$home/no-cups.sock" \
    $exec_line >"$home/run/out" 2>&1) &
pid=$!
folder=$home/.local/share/mivo_duzidor
for _ in $(seq 60); do
    [ -d "$folder" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
[ -d "$folder" ] || { cat "$home/run/out" >&2; echo "the program made no folder" >&2; exit 1; }
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$home/run/out" >&2; echo "the program ended at start" >&2; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
printf '\r\n\r\n\r\n\r\n\r\n' >"$folder/my0.txt"

dpkg_locked dpkg -r mivo-duzidor
[ ! -e /usr/bin/mivo_duzidor ] && [ ! -e "$desktop" ] || { echo "dpkg -r left the program" >&2; exit 1; }
for tool in $tools; do
    [ ! -e "/usr/bin/$tool" ] || { echo "dpkg -r left $tool" >&2; exit 1; }
done
[ -f "$folder/my0.txt" ] || { echo "dpkg -r removed the user's files" >&2; exit 1; }
echo "package: built, lintian clean, installed with its guide, validated, started, removed"
