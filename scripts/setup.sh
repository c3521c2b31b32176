#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need (the MinGW-w64
# cross compiler for the test that compiles the Windows code). Idempotent: quiet when everything
# is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git lld
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    qt6-qpa-plugins libqt6svg6 libgl-dev
    qcoro-qt6-dev
    libsqlite3-dev sqlite3 libsodium-dev
    poppler-utils
    fonts-material-design-icons-iconfont fonts-dejavu-core fonts-wqy-microhei
    xvfb xauth python3 tzdata
    g++-mingw-w64-x86-64-posix
)

bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"
