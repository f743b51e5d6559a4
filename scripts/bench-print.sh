#!/usr/bin/env bash
# Print speed: from the confirmed F11 to the job accepted by the print server, against lp
# submitting an equivalent one-page PDF, on a private print server with one PDF queue.
# Every run is a whole process: the program prints one slip (MIVO_PRINT_ONCE=1, which answers
# the question with Yes and reports the print time) and ends; lp submits the PDF and ends.
# Usage: scripts/bench-print.sh [runs (20)] [dpi (600)]
set -euo pipefail
. "$(dirname "$0")/bench-common.sh"
bench_setup "${1:-20}" "${2:-600}" mivo_slip_pdf mivo_postal_cli
dpi=${2:-600}
# The postal index is there, as on every start after the first.
"$bin/postal/mivo_postal" 100-0005 >/dev/null || true

# The slip on screen at start, its printer registration and the sender of the first tab.
sjis() { iconv -f UTF-8 -t CP932 | sed 's/$/\r/'; }
sjis >"$work/mivo_DUZIDOR.ini" <<'INI'
[mv_DUZIDORprn]
ComboBox_SEL=0
Addr_Font=1
E_ZIP=123-4567
E_AD1=東京都千代田区丸の内１－２－３
E_AD2=丸の内ビルディング５階
E_CUS=山田　太郎　様
E_TEL=03-1234-5678
E_G1=書籍
E_G2=衣類
E_G3=食品
INI
sjis >"$work/mivo_a500.ini" <<'INI'
[元払い(B)　ﾕ00712]
PrnName=slip
PrnNoIndex=0
mvPrn_Top=0
mvPrn_Left=0
INI
sjis >"$work/my0.txt" <<'TXT'
987-6543
大阪府大阪市北区梅田２－２
梅田ハイツ３０１
佐藤　花子
06-9876-5432
TXT

# The same slip as a finished PDF, for lp.
cat >"$work/slip.json" <<JSON
{"dpi": $dpi, "ComboBox_SEL": 0, "ComboBox_FontSize": 1,
 "Edit_Zip": "123-4567", "Edit_Add1": "東京都千代田区丸の内１－２－３",
 "Edit_Add2": "丸の内ビルディング５階", "Edit_Custo1": "山田　太郎　様", "Edit_tel": "03-1234-5678",
 "Edit_MyZip": "987-6543", "Edit_MyADD1": "大阪府大阪市北区梅田２－２", "Edit_MyADD2": "梅田ハイツ３０１",
 "Edit_My": "佐藤　花子", "Edit_MyTEL": "06-9876-5432",
 "Edit_G1": "書籍", "Edit_G2": "衣類", "Edit_G3": "食品"}
JSON
"$bin/slip/mivo_slip_pdf" "$work/slip.json" "$work/slip.pdf" 2>/dev/null

now() { now_ns; }
idle() { while [ -n "$(lpstat -o slip 2>/dev/null)" ]; do sleep 0.05; done; }

: >"$work/f11" ; : >"$work/f11cpu" ; : >"$work/prog" ; : >"$work/lp" ; : >"$work/startup"
cd "$work"
for ((i = 0; i < runs; i++)); do
    idle
    t0=$(now)
    MIVO_PRINT_ONCE=1 nice "$bin/app/mivo_duzidor" 2>"$work/err" >/dev/null
    t1=$(now)
    grep -o 'print-ms [0-9.]*' "$work/err" | cut -d' ' -f2 >>"$work/f11" ||
        { echo "the program did not print:"; cat "$work/err"; exit 1; }
    grep -o 'print-cpu-ms [0-9.]*' "$work/err" | cut -d' ' -f2 >>"$work/f11cpu"
    echo $(((t1 - t0) / 1000)) | awk '{print $1/1000}' >>"$work/prog"

    idle
    t0=$(now)
    nice lp -d slip -t "mivo_DUZIDOR  " "$work/slip.pdf" >/dev/null
    t1=$(now)
    echo $(((t1 - t0) / 1000)) | awk '{print $1/1000}' >>"$work/lp"

    t0=$(now)
    MIVO_QUIT_AFTER_SHOW=1 nice "$bin/app/mivo_duzidor" 2>/dev/null >/dev/null
    t1=$(now)
    echo $(((t1 - t0) / 1000)) | awk '{print $1/1000}' >>"$work/startup"
done
idle
done_jobs=$(lpstat -W completed -o slip | wc -l)
[ "$done_jobs" -eq $((2 * runs)) ] || { echo "expected $((2 * runs)) printed jobs, found $done_jobs"; exit 1; }

f11=$(median <"$work/f11")
lpm=$(median <"$work/lp")
prog=$(median <"$work/prog")
start=$(median <"$work/startup")
echo "runs: $runs, $dpi dpi, medians in ms"
echo "confirmed F11 to job accepted (in the program): $f11"
echo "  of which the program's processor time: $(median <"$work/f11cpu")"
echo "lp submitting the same slip as a PDF (whole process): $lpm"
echo "ratio F11 / lp: $(awk -v a="$f11" -v b="$lpm" 'BEGIN {printf "%.2f", a / b}') (target at most 1.10)"
echo "the program printing one slip (whole process): $prog"
echo "the program starting and ending without printing: $start"
