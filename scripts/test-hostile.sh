#!/usr/bin/env bash
# Runs the tests that start a print server or an X session, or run a program as another user,
# again from an existing build (nothing is built), as on a machine set up unlike ours: the user
# chose a default printer (~/.cups/lpoptions and PRINTER name queues the tests have, but not as
# their default), a client.conf and CUPS_SERVER point at servers that do not exist, TMPDIR is a
# folder only its owner opens, and the checkout itself is closed to others (mode 0700) for the
# run, its mode put back afterwards.
# Usage: scripts/test-hostile.sh [preset]   (the preset whose build to use; ci when none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/${1:-ci}"
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "no build in $build: run scripts/test.sh ${1:-ci} first" >&2
    exit 1
fi

hostile=$(mktemp -d) # mode 0700
mode=$(stat -c %a "$root")
restore() {
    chmod "$mode" "$root"
    rm -rf "$hostile"
}
trap restore EXIT
chmod 0700 "$root"

mkdir -p "$hostile/home/.cups" "$hostile/tmp"
chmod 0700 "$hostile/tmp"
printf 'Default slip360\n' >"$hostile/home/.cups/lpoptions"
printf 'ServerName %s\n' "$hostile/elsewhere.sock" >"$hostile/home/.cups/client.conf"
export HOME="$hostile/home" TMPDIR="$hostile/tmp" PRINTER=Q1 \
    CUPS_SERVER="$hostile/no-server.sock" QT_QPA_PLATFORM=offscreen
unset LPDEST

ctest --test-dir "$build" -L 'print-server|x-session|other-user' -j "$(nproc)" --output-on-failure
