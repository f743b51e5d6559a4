#!/bin/sh
# The Japanese user's guide (docs/ja: Markdown pages and their pictures) as HTML pages that any
# browser shows, with the links between chapters pointing at their HTML pages.
# Usage: guide_html.sh CMARK_GFM SOURCE_DIR OUT_DIR
set -eu
cmark=$1
src=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
cp -R "$src/images" "$out/images"
for page in "$src"/*.md; do
    name=$(basename "$page" .md)
    title=$(sed -n 's/^# //p' "$page" | head -n 1)
    {
        printf '<!DOCTYPE html>\n<html lang="ja">\n<head>\n<meta charset="utf-8">\n'
        printf '<title>%s — mivo 送り状印刷</title>\n' "$title"
        printf '<style>body{max-width:60em;margin:1em auto;padding:0 1em;line-height:1.6;font-family:sans-serif}'
        printf 'table{border-collapse:collapse}th,td{border:1px solid #999;padding:.2em .5em;vertical-align:top}'
        printf 'img{max-width:100%%}code,pre{background:#f4f4f4}</style>\n</head>\n<body>\n'
        [ "$name" = index ] || printf '<p><a href="index.html">目次</a></p>\n'
        # Raw HTML stays for the line breaks (<br>) inside table cells.
        "$cmark" --unsafe -e table -e autolink -e tasklist "$page" |
            sed -E 's/href="([^":#]+)\.md(#[^"]*)?"/href="\1.html\2"/g'
        printf '</body>\n</html>\n'
    } >"$out/$name.html"
done
