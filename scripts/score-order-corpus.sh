#!/usr/bin/env bash
# Counts the texts of the order corpus that each transfer button fills fully right, and each
# field it gets right: the rules' transfer ("テキスト転送") and おまかせ転送 (--smart), through
# mivo_transfer_cli.
# Usage: scripts/score-order-corpus.sh [corpus-dir]    -v lists the texts each one misses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
verbose=0
[ "${1:-}" = "-v" ] && { verbose=1; shift; }
dir=${1:-$root/transfer/tests/order_corpus}
(cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev --target mivo_transfer_cli >/dev/null)
cli=$root/build/dev/transfer/mivo_transfer_cli

# The five fields, one per line, without the comma that may follow.
fields() { grep -E '^  "(zip|add1|add2|name|tel)":' | sed -e 's/,$//'; }

names=(zip add1 add2 name tel)
for mode in rules smart; do
    args=()
    [ $mode = smart ] && args=(--smart)
    right=0 total=0 per=(0 0 0 0 0)
    for text in "$dir"/*.txt; do
        total=$((total + 1))
        got=$("$cli" "${args[@]}" <"$text" | fields)
        want=$(fields <"${text%.txt}.json")
        if [ "$got" = "$want" ]; then
            right=$((right + 1))
        elif [ $verbose = 1 ]; then
            echo "  $mode misses $(basename "$text")"
        fi
        for i in 0 1 2 3 4; do
            f=${names[$i]}
            [ "$(grep "\"$f\":" <<<"$got")" = "$(grep "\"$f\":" <<<"$want")" ] &&
                per[$i]=$((per[i] + 1))
        done
    done
    echo "$mode: $right of $total fully right; zip ${per[0]}, add1 ${per[1]}, add2 ${per[2]}, name ${per[3]}, tel ${per[4]}"
done
