#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its smoke run need: the MinGW-w64 cross
# compilers, the host Qt tools of the version that is cross-built, Wine, a virtual display and
# what drives it. Idempotent: quiet when everything is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config dpkg-dev xz-utils tcl
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev
    wine64 xvfb xauth xdotool imagemagick zip unzip sqlite3 python3 nsis poppler-utils
)

bash "$(dirname "$0")/../install_packages.sh" "${packages[@]}"
