# Sourced by the benchmark scripts: their shared argument, the build of the bench preset (whose
# program honours MIVO_QUIT_AFTER_SHOW and MIVO_PRINT_ONCE), a scratch folder with a private
# print server of one PDF queue, and the medians they report. Every run is niced: the build
# machine is shared.
# Usage: . scripts/bench-common.sh; bench_setup <runs> <dpi> <targets...>
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/bench

bench_setup() {
    runs=$1
    local dpi=$2
    shift 2
    (cd "$root" && cmake --preset bench >/dev/null &&
        nice cmake --build --preset bench --target mivo_duzidor mivo_private_cupsd "$@" >/dev/null)
    work=$(mktemp -d)
    . "$root/scripts/private-cupsd.sh"
    start_private_cupsd "$dpi"
    mkdir "$work/tmp" "$work/cache"
    # The postal index goes to a cache folder of the run's own.
    export TMPDIR="$work/tmp" XDG_CACHE_HOME="$work/cache"
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
}

now_ns() { date +%s%N; }

# The median of numbers on standard input.
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m}'; }

# Runs a command in $dir once, niced, appending its wall time in ms to file $1 and its peak
# resident memory in KiB to $1.kb. A run that does not end on its own (a box waiting for an
# answer) stops the benchmark.
timed_run() {
    local out=$1 t0 t1
    shift
    t0=$(now_ns)
    (cd "$dir" && timeout 20 nice /usr/bin/time -f %M -o "$out.one" "$@" >/dev/null 2>&1) ||
        { echo "$1 did not end by itself" >&2; exit 1; }
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000)) | awk '{print $1/1000}' >>"$out"
    cat "$out.one" >>"$out.kb"
}
