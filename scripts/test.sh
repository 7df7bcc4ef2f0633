#!/usr/bin/env bash
# Builds everything and runs every test: once in release form (with the real-host tests),
# once more with AddressSanitizer and UndefinedBehaviorSanitizer (unit tests; any report fails).
# Every stage runs even when an earlier one failed (a failed build still lets the tests that were
# built run); the failed stages are listed at the end, and then the exit code is 1.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
failed=()

# stage NAME COMMAND...: runs one stage and records its failure.
stage() {
  local name=$1; shift
  echo "=== stage: $name"
  "$@"
  local rc=$?
  [ $rc -eq 0 ] || { failed+=("$name (exit $rc)"); echo "=== stage failed: $name (exit $rc)"; }
}

if ! scripts/install-deps.sh build test; then
  echo "=== the packages the tests need could not be installed: nothing was built" >&2
  exit 1
fi

stage "configure release" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
stage "build release" cmake --build build -j "$jobs"
stage "tests release" ctest --test-dir build --output-on-failure -j "$jobs"

stage "configure sanitizers" cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNOLT_SANITIZE=ON -DVARNOLT_BENCH=OFF
stage "build sanitizers" cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "tests sanitizers" ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e

# Clang: the tree builds with clang and passes its unit and format tests there as well, with the
# sanitizers and coverage instrumentation; then each fuzzer runs within its bounds.
stage "configure clang" cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_FUZZ=ON -DVARNOLT_BENCH=OFF
stage "build clang" cmake --build build-fuzz -j "$jobs"
stage "tests clang" ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -LE "e2e|fuzz"
stage "fuzzers" ctest --test-dir build-fuzz --output-on-failure -j 4 -L fuzz

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "=== FAILED stages:"
  printf '    %s\n' "${failed[@]}"
  exit 1
fi
echo "=== every stage passed"
