#!/usr/bin/env bash
# Builds the program and starts it; its files are kept as docs/ja/files.md says (--folder DIR chooses).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev --target mivo_duzidor)
exec "$root/build/dev/app/mivo_duzidor" "$@"
