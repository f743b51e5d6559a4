#!/usr/bin/env bash
# Renders one full slip of each of the six slip types to PDF and PNG, through the same renderer
# and drawing surface the printer gets, so the layout can be checked by eye.
# Usage: scripts/render-samples.sh [output folder (build/samples)] [dpi (600)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/samples}
dpi=${2:-600}
cd "$root"
cmake --preset dev >/dev/null
cmake --build --preset dev --target mivo_slip_pdf >/dev/null
tool=$root/build/dev/slip/mivo_slip_pdf
mkdir -p "$out"

names=(u00712 u00720 u00724 u00725 u00728 u00763)
for i in 0 1 2 3 4 5; do
    json=$out/${names[$i]}.json
    # Both time sets carry a tick: only the set of the slip type may print its mark.
    cat >"$json" <<JSON
{
  "dpi": $dpi, "ComboBox_SEL": $i, "ComboBox_FontSize": 1,
  "Label_Prn_Top": 0, "Label_Prn_Left": 0,
  "Edit_Zip": "123-4567", "Edit_Add1": "東京都千代田区丸の内１－２－３",
  "Edit_Add2": "丸の内ビルディング５階", "Edit_Custo1": "山田　太郎　様", "Edit_tel": "03-1234-5678",
  "CheckBox_My": true, "Edit_MyZip": "987-6543", "Edit_MyADD1": "大阪府大阪市北区梅田２－２",
  "Edit_MyADD2": "梅田ハイツ３０１", "Edit_My": "佐藤　花子", "Edit_MyTEL": "06-9876-5432",
  "Edit_G1": "書籍", "Edit_G2": "衣類", "Edit_G3": "食品（生もの）",
  "DateTimePicker_1": "2026/12/06", "CheckBox_Date_1": true,
  "Edit_de_date1": "12", "Edit_de_date2": "24",
  "CheckBox_t3": true, "CheckBox_t74": true, "CheckBox_n1": true
}
JSON
    "$tool" "$json" "$out/${names[$i]}.pdf"
    # The slip sits in the top part of the page; crop to it.
    pdftoppm -png -r 100 -W 827 -H 420 -singlefile "$out/${names[$i]}.pdf" "$out/${names[$i]}"
    echo "$out/${names[$i]}.png"
done
