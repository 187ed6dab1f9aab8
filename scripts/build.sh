#!/usr/bin/env bash
# Configures and builds into build/ (or $ZKL_BUILD_DIR); extra arguments go to cmake.
# ZKL_TARGETS names the targets to build (default: all, the tests included);
# CMAKE_BUILD_PARALLEL_LEVEL caps the parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
dir=${ZKL_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${ZKL_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
targets=()
for t in ${ZKL_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
