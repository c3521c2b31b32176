#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need (the MinGW-w64
# cross compiler for the test that compiles the Windows code). Idempotent: quiet when everything
# is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    qt6-qpa-plugins libqt6svg6 libgl-dev
    qcoro-qt6-dev
    libsqlite3-dev sqlite3 libsodium-dev
    poppler-utils
    fonts-material-design-icons-iconfont fonts-dejavu-core fonts-wqy-microhei
    xvfb xauth python3 tzdata
    g++-mingw-w64-x86-64-posix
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
