#!/usr/bin/env bash
# Builds c2e and runs every test, installing the Debian packages it needs:
#   1. the build with warnings as errors, and its whole test suite;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the fuzzer for a bounded time (C2E_FUZZ_SECONDS, default 90);
#   4. the Debian package: built, installed, its programs run, then removed;
#   5. a short run of the benchmarks, which print figures and assert none;
#   6. the page: the engine in WebAssembly, tested in headless Chromium,
#      with its size and speed figures (scripts/web.sh);
#   7. the Windows build: cross-built, tested under Wine, packaged
#      (scripts/windows.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/deps.sh test

echo "== build and test"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DC2E_WERROR=ON \
  -DC2E_BUILD_BENCH=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DC2E_WERROR=ON -DC2E_SANITIZE=ON
cmake --build build/asan -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "== fuzz"
C2E_FUZZ_BUILD_DIR=$root/build/fuzz scripts/fuzz.sh "${C2E_FUZZ_SECONDS:-90}"

echo "== package"
scripts/package-test.sh

echo "== benchmark"
build/test/bench/c2e_bench --benchmark_min_time=0.05
build/test/bench/c2e_peak_memory
bench/batch_bench.sh build/test/cli/c2e

echo "== web"
C2E_JOBS=$jobs C2E_WEB_NATIVE_BUILD=build/test scripts/web.sh

echo "== Windows"
C2E_JOBS=$jobs scripts/windows.sh
