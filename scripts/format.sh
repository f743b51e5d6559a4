#!/usr/bin/env bash
# Formats every C++ file in place; with --check only reports what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run --Werror)
git ls-files -z -co --exclude-standard -- '*.cpp' '*.h' | xargs -0 -r clang-format "${mode[@]}"
