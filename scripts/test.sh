#!/usr/bin/env bash
# Sets up, builds and runs every test. Arguments go to ctest, except `--asan`: that builds with
# AddressSanitizer and UndefinedBehaviorSanitizer into its own folder (build-asan unless
# BUILD_DIR names one) and runs the suite there.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
ctest_args=()
for arg in "$@"; do
    if [ "$arg" = "--asan" ]; then
        sanitize=ON
    else
        ctest_args+=("$arg")
    fi
done

bash scripts/setup.sh
python3 scripts/check_coroutines.py
python3 scripts/check_layers.py

if [ "$sanitize" = ON ]; then
    export BUILD_DIR="${BUILD_DIR:-build-asan}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_init_order=1:abort_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
TOLVEX_SANITIZE="$sanitize" bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "${ctest_args[@]}"
