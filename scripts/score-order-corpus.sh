#!/usr/bin/env bash
# Counts the texts of the order corpus that each transfer button fills fully right, and each
# field it gets right: the rules' transfer ("テキスト転送") and おまかせ転送 (--smart), through
# mivo_transfer_cli. For おまかせ転送 it also counts the texts whose right recipient is among
# its first three candidates ("within 3").
# Usage: scripts/score-order-corpus.sh [-v] [corpus-dir]    -v lists the texts each one misses.
# MIVO_TRANSFER_CLI names a tool already built; otherwise the dev preset builds one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
verbose=0
[ "${1:-}" = "-v" ] && { verbose=1; shift; }
dir=${1:-$root/transfer/tests/order_corpus}
cli=${MIVO_TRANSFER_CLI:-}
if [ -z "$cli" ]; then
    (cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev --target mivo_transfer_cli >/dev/null)
    cli=$root/build/dev/transfer/mivo_transfer_cli
fi

# The five fields, one per line, without the comma that may follow.
fields() { grep -E '^  "(zip|add1|add2|name|tel)":' | sed -e 's/,$//'; }
# The five fields as one candidate line of the tool's output: {"zip": "…", "add1": …}.
oneLine() { fields | sed -e 's/^  //' | paste -sd'\t' - | sed -e 's/\t/, /g' -e 's/^/{/' -e 's/$/}/'; }
# The first three candidates, one a line.
firstThree() { grep -E '^    \{"zip":' | sed -e 's/^    //' -e 's/,$//' | head -3; }

names=(zip add1 add2 name tel)
for mode in rules smart; do
    args=()
    [ $mode = smart ] && args=(--smart)
    right=0 within=0 total=0 per=(0 0 0 0 0)
    for text in "$dir"/*.txt; do
        [ -f "${text%.txt}.json" ] || continue # a note beside the texts
        total=$((total + 1))
        out=$("$cli" "${args[@]}" <"$text")
        got=$(fields <<<"$out")
        want=$(fields <"${text%.txt}.json")
        if [ "$got" = "$want" ]; then
            right=$((right + 1))
        elif [ $verbose = 1 ]; then
            echo "  $mode misses $(basename "$text")"
        fi
        if [ $mode = smart ]; then
            if firstThree <<<"$out" | grep -qxF "$(oneLine <"${text%.txt}.json")"; then
                within=$((within + 1))
            elif [ $verbose = 1 ]; then
                echo "  smart misses within 3 $(basename "$text")"
            fi
        fi
        for i in 0 1 2 3 4; do
            f=${names[$i]}
            [ "$(grep "\"$f\":" <<<"$got")" = "$(grep "\"$f\":" <<<"$want")" ] &&
                per[$i]=$((per[i] + 1))
        done
    done
    line="$mode: $right of $total fully right"
    [ $mode = smart ] && line="$line (first); $within of $total within 3"
    echo "$line; zip ${per[0]}, add1 ${per[1]}, add2 ${per[2]}, name ${per[3]}, tel ${per[4]}"
done
