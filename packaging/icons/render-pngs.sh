#!/usr/bin/env bash
# Renders the icon's PNG sizes from mivo_duzidor.svg. Run it after changing the drawing and
# commit the PNGs with it (needs rsvg-convert from librsvg2-bin, which scripts/install-deps.sh
# installs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$here/mivo_duzidor.svg" -o "$here/mivo_duzidor-$size.png"
done
