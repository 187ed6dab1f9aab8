#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, or $ZKL_FUZZ_BUILD_DIR) and runs each for
# a few seconds ($1, default 5) from its seed corpus in tests/fuzz/corpus/<target>. New inputs go
# to a scratch folder, so the tree is left as it was; a crash or a broken invariant leaves its
# input under build-fuzz/artifacts/ and fails the run. Prints the executions of each target.
# Skipped (exit 0) where clang++ or libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: clang++ with libFuzzer not found; skipped"
  exit 0
fi
dir=${ZKL_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
  -DZKL_FUZZ=ON -DZKL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" --target zkl_fuzzers
mkdir -p "$dir/artifacts"
artifacts=$(cd "$dir/artifacts" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
failed=0
for corpus in "$PWD"/tests/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$scratch/$target"
  log="$artifacts/$target.log"
  if "$dir/tests/fuzz/zkl-fuzz-$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$scratch/$target" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no failure"
  else
    echo "fuzz $target: FAILED (see $log)"
    grep -E "invariant broken|ERROR|SUMMARY|Test unit written" "$log" | head -5 || true
    failed=1
  fi
done
exit $failed
