#!/usr/bin/env bash
# Start-up time: the program from exec to its shown entry window, against a bare Qt window of the
# same size, both timed as whole processes (start, show, quit). The program honours
# MIVO_QUIT_AFTER_SHOW=1 by quitting as soon as its window is shown; nothing else uses it.
# The program meets a print server as on a desktop: a private one with one PDF queue.
# Usage: scripts/bench-startup.sh [runs]     (default 20; offscreen unless a display is set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
bin=$root/build/dev
(cd "$root" && cmake --preset dev >/dev/null &&
    cmake --build --preset dev --target mivo_duzidor mivo_bare_window mivo_private_cupsd >/dev/null)

work=$(mktemp -d)
. "$root/scripts/private-cupsd.sh"
start_private_cupsd 600
mkdir "$work/tmp"
# A registered first sender, so that start-up meets no error box.
printf '\r\n\r\n\r\n\r\n\r\n' >"$work/my0.txt"
export TMPDIR="$work/tmp" MIVO_QUIT_AFTER_SHOW=1
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

# Median wall time of a command in milliseconds, after one warm-up run. A run that does not
# end on its own (a box waiting for an answer) stops the benchmark.
median_ms() {
    local times=() t0 t1
    (cd "$work" && timeout 20 "$@" >/dev/null 2>&1) || { echo "$1 did not end by itself" >&2; exit 1; }
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        (cd "$work" && timeout 20 "$@" >/dev/null 2>&1)
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f\n", m/1000}'
}

bare=$(median_ms "$bin/app/mivo_bare_window")
prog=$(median_ms "$bin/app/mivo_duzidor")
ratio=$(awk -v p="$prog" -v b="$bare" 'BEGIN {printf "%.2f", p/b}')
echo "bare Qt window:   ${bare} ms (median of $runs)"
echo "mivo_duzidor:     ${prog} ms (median of $runs)"
echo "ratio:            ${ratio} (target: at most 2.00)"
