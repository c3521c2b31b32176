#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its smoke run need: the MinGW-w64 cross
# compilers, the host Qt tools of the version that is cross-built, Wine, a virtual display and
# what drives it. Idempotent: quiet when everything is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config dpkg-dev xz-utils tcl
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev
    wine64 xvfb xauth xdotool imagemagick zip unzip sqlite3 python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
