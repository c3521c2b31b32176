#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}; TOLVEX_SANITIZE=ON builds with the sanitisers.
# TOLVEX_JOBS caps the compile jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DTOLVEX_SANITIZE="${TOLVEX_SANITIZE:-OFF}" >/dev/null
cmake --build "$build_dir" --parallel "${TOLVEX_JOBS:-$(nproc)}"
