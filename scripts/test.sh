#!/usr/bin/env bash
# Builds and runs every test headless. Usage: scripts/test.sh [preset]   (dev, ci, asan, core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-ci}
"$root/scripts/install-deps.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
