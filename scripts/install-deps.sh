#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
    cmake ninja-build g++ ccache pkg-config libsqlite3-dev
    qt6-base-dev qt6-base-dev-tools libcups2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core fontconfig
    cups cups-daemon cups-client cups-filters poppler-utils
    foomatic-db foomatic-db-engine ghostscript printer-driver-gutenprint printer-driver-cups-pdf
    printer-driver-dymo
    cups-ipp-utils
    clang clang-format libclang-rt-14-dev
    skkdic-extra qt6-translations-l10n
    postgresql libpq-dev
    xvfb xauth x11-utils openbox xdotool dbus-daemon ibus ibus-mozc
    fcitx5 fcitx5-mozc fcitx5-frontend-qt6
    dpkg-dev file lintian desktop-file-utils appstream librsvg2-bin python3 cmark-gfm
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing on it.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update
"${sudo[@]}" apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
