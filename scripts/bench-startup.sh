#!/usr/bin/env bash
# Start-up time and peak memory: the program from exec to its shown entry window and out, against
# a reference window of the same size holding as many widgets with Japanese texts in the same
# fonts (mivo_reference_window; mivo_bare_window, an empty window, is shown for scale). Whole
# processes, runs paired (reference, program, reference, program …) so that a loaded machine
# weighs on both alike. The program honours MIVO_QUIT_AFTER_SHOW=1 by quitting as soon as its
# window is shown, in the build of the bench preset only; it meets a private print server with
# one PDF queue, as on a desktop.
#  1. the postal index built (by mivo_postal, which writes the same index the program maps);
#  2. a first start without the index (removed before each run; the build it starts after the
#     window is shown is abandoned when the program ends);
#  3. the start with a 14 MB settings file (another section of 350,000 lines in front of the
#     program's own) against the start with the small one.
# Usage: scripts/bench-startup.sh [runs]     (default 20; offscreen unless a display is set)
set -euo pipefail
. "$(dirname "$0")/bench-common.sh"
bench_setup "${1:-20}" 600 mivo_bare_window mivo_reference_window mivo_postal_cli
# A registered first sender, so that start-up meets no error box.
printf '\r\n\r\n\r\n\r\n\r\n' >"$work/my0.txt"
export MIVO_QUIT_AFTER_SHOW=1
dir=$work
"$bin/postal/mivo_postal" 100-0005 >/dev/null || echo "(no postal dictionary installed)"

for f in bare ref prog first; do : >"$work/$f"; : >"$work/$f.kb"; done
timed_run "$work/ref" "$bin/app/mivo_reference_window" # warm-up
timed_run "$work/prog" "$bin/app/mivo_duzidor"
for f in ref prog; do : >"$work/$f"; : >"$work/$f.kb"; done
for _ in $(seq "$runs"); do
    timed_run "$work/bare" "$bin/app/mivo_bare_window"
    timed_run "$work/ref" "$bin/app/mivo_reference_window"
    timed_run "$work/prog" "$bin/app/mivo_duzidor"
    index=$(ls "$XDG_CACHE_HOME"/mivo_duzidor/*.idx 2>/dev/null || true)
    [ -z "$index" ] || mv "$index" "$work/index.keep"
    timed_run "$work/first" "$bin/app/mivo_duzidor"
    rm -f "$XDG_CACHE_HOME"/mivo_duzidor/*.idx
    [ -z "$index" ] || mv "$work/index.keep" "$index"
done
ref=$(median <"$work/ref")
refkb=$(median <"$work/ref.kb")
report() { # name, file, target of the time ratio, target of the memory ratio
    local ms kb
    ms=$(median <"$work/$2")
    kb=$(median <"$work/$2.kb")
    printf '%-34s %7.1f ms %7.1f MiB   x%.2f time (target %s)   x%.2f memory%s\n' "$1" "$ms" \
        "$(awk -v k="$kb" 'BEGIN {print k / 1024}')" "$(awk -v a="$ms" -v b="$ref" 'BEGIN {print a / b}')" \
        "$3" "$(awk -v a="$kb" -v b="$refkb" 'BEGIN {print a / b}')" "${4:+ (target $4)}"
}
echo "medians of $runs paired whole-process runs, ratios to the reference window"
report "empty Qt window" bare -
report "reference window" ref 1.00
report "mivo_duzidor, postal index built" prog 1.50 1.25
report "mivo_duzidor, first start, no index" first 2.00

# The same start with a 14 MB settings file; the first run adds the program's keys, the others
# find the file holding them and leave it as it is.
small=$(median <"$work/prog")
dir=$work/big
mkdir "$dir"
cp "$work/my0.txt" "$dir/"
awk 'BEGIN {
    printf "[other]\r\n"
    for (i = 0; i < 350000; i++) printf "key%06d=value of a line that takes forty\r\n", i
    printf "[mv_DUZIDORprn]\r\nE_CUS=big\r\n"
}' >"$dir/mivo_DUZIDOR.ini"
size=$(stat -c %s "$dir/mivo_DUZIDOR.ini")
: >"$work/bigfile"
timed_run "$work/bigfile" "$bin/app/mivo_duzidor"
: >"$work/bigfile"
for _ in $(seq "$runs"); do timed_run "$work/bigfile" "$bin/app/mivo_duzidor"; done
big=$(median <"$work/bigfile")
echo "with a $(awk -v s="$size" 'BEGIN {printf "%.1f", s / 1048576}') MiB settings file: ${big} ms (median of $runs)"
echo "ratio to the small file: $(awk -v p="$big" -v b="$small" 'BEGIN {printf "%.2f", p/b}') (target: at most 2.00)"
