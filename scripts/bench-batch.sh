#!/usr/bin/env bash
# Batch speed and memory: mivo_batch renders an order export of N rows (Shift-JIS, CR LF) to
# one PDF, a page per slip; reported are the wall time and the peak memory of the whole
# process for 1, 10 and N rows. Pages go to the file as they are drawn, so the peak should
# hardly grow with the number of rows.
# Usage: scripts/bench-batch.sh [rows (1000)] [dpi (600)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-1000}
dpi=${2:-600}
cd "$root"
cmake --preset dev >/dev/null
cmake --build --preset dev --target mivo_batch >/dev/null
tool=$root/build/dev/batch/mivo_batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A realistic order: address in parts, a building, goods over two lines, day and time slot.
orders() {
    echo "注文番号,お届け先郵便番号,お届け先都道府県,お届け先市区町村,お届け先番地,お届け先建物名,お届け先氏名,お届け先電話番号,商品名,配達希望日,配達時間帯"
    for ((i = 1; i <= $1; i++)); do
        printf 'A%05d,%03d-%04d,東京都,千代田区,丸の内%d-%d,丸の内ビルディング%d階,山田 太郎%d,03-1234-%04d,"手作りクッキー詰め合わせ（大）",12/%02d,午前中\n' \
            "$i" $((100 + i % 900)) $((i % 10000)) $((i % 9 + 1)) $((i % 20 + 1)) $((i % 30 + 1)) "$i" \
            $((i % 10000)) $((i % 28 + 1))
    done
}

printf '%8s %10s %12s %10s %8s\n' rows seconds "peak KiB" "PDF KiB" pages
for n in 1 10 "$rows"; do
    orders "$n" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$work/orders$n.csv"
    /usr/bin/time -f '%e %M' -o "$work/time" \
        "$tool" "$work/orders$n.csv" --type 0 --dpi "$dpi" --out "$work/slips$n.pdf" \
        --date 2026/12/06 >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    read -r seconds peak <"$work/time"
    pages=$(pdfinfo "$work/slips$n.pdf" | awk '/^Pages:/ {print $2}')
    printf '%8s %10s %12s %10s %8s\n' "$n" "$seconds" "$peak" \
        $(($(stat -c %s "$work/slips$n.pdf") / 1024)) "$pages"
done
