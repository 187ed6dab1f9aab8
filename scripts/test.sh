#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in parallel; non-zero on any
# failure. With ZKL_SANITIZE=1 (CI sets it when there is time) the suite runs a second time
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
# A few seconds of each fuzz target from its seed corpus (skipped without clang++).
scripts/fuzz.sh "${ZKL_FUZZ_SECONDS:-5}"
if [ "${ZKL_SANITIZE:-0}" = 1 ]; then
  ZKL_BUILD_DIR=build-asan ZKL_BUILD_TYPE=Debug scripts/build.sh -DZKL_SANITIZE=ON -DZKL_BUILD_BENCH=OFF
  # Leaks count too, except the one inside the font library (see lsan.supp).
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
fi
