#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in parallel; non-zero on any
# failure; as root (or with sudo) it also builds, installs, runs and removes the Debian package.
# With ZKL_SANITIZE=1 (CI sets it when there is time) the suite runs a second time
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
scripts/setup.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}  # builds and test runs alike
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
# The .deb built, installed with apt and run as an ordinary user (as root or with sudo only;
# ZKL_PACKAGE_TEST=0 leaves it out).
if [ "${ZKL_PACKAGE_TEST:-1}" = 1 ]; then scripts/package-test.sh; fi
# A few seconds of each fuzz target from its seed corpus (skipped without clang++).
scripts/fuzz.sh "${ZKL_FUZZ_SECONDS:-5}"
if [ "${ZKL_SANITIZE:-0}" = 1 ]; then
  ZKL_BUILD_DIR=build-asan ZKL_BUILD_TYPE=Debug scripts/build.sh -DZKL_SANITIZE=ON -DZKL_BUILD_BENCH=OFF
  # Leaks count too, except the one inside the font library (see lsan.supp).
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
fi
