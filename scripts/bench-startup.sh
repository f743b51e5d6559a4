#!/usr/bin/env bash
# Start-up time: the program from exec to its shown entry window, against a bare Qt window of the
# same size, both timed as whole processes (start, show, quit). The program honours
# MIVO_QUIT_AFTER_SHOW=1 by quitting as soon as its window is shown, in the build of the bench
# preset only (MIVO_BENCH_HOOKS=ON); the program users run ignores it.
# The program meets a print server as on a desktop: a private one with one PDF queue.
# Then the program again with a 14 MB settings file (another section of 350,000 lines in front
# of the program's own), against its start with the small one.
# Usage: scripts/bench-startup.sh [runs]     (default 20; offscreen unless a display is set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
bin=$root/build/bench
(cd "$root" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench --target mivo_duzidor mivo_bare_window mivo_private_cupsd >/dev/null)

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
# The folder it runs in is $dir.
dir=$work
median_ms() {
    local times=() t0 t1
    (cd "$dir" && timeout 20 "$@" >/dev/null 2>&1) || { echo "$1 did not end by itself" >&2; exit 1; }
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        (cd "$dir" && timeout 20 "$@" >/dev/null 2>&1)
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

# The same start with a 14 MB settings file; the first run adds the program's keys, the others
# find the file holding them and leave it as it is.
dir=$work/big
mkdir "$dir"
cp "$work/my0.txt" "$dir/"
awk 'BEGIN {
    printf "[other]\r\n"
    for (i = 0; i < 350000; i++) printf "key%06d=value of a line that takes forty\r\n", i
    printf "[mv_DUZIDORprn]\r\nE_CUS=big\r\n"
}' >"$dir/mivo_DUZIDOR.ini"
size=$(stat -c %s "$dir/mivo_DUZIDOR.ini")
big=$(median_ms "$bin/app/mivo_duzidor")
echo "with a $(awk -v s="$size" 'BEGIN {printf "%.1f", s / 1048576}') MiB settings file: ${big} ms (median of $runs)"
echo "ratio to the small file: $(awk -v p="$big" -v b="$prog" 'BEGIN {printf "%.2f", p/b}') (target: at most 2.00)"
