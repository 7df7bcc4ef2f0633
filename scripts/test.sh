#!/usr/bin/env bash
# Builds everything and runs every test: once in release form (with the real-host tests),
# once more with AddressSanitizer and UndefinedBehaviorSanitizer (unit tests; any report fails).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_SANITIZE=ON -DVARNOLT_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e

# Clang: the tree builds with clang and passes its unit and format tests there as well, with the
# sanitizers and coverage instrumentation; then each fuzzer runs within its bounds.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_FUZZ=ON -DVARNOLT_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -LE "e2e|fuzz"
ctest --test-dir build-fuzz --output-on-failure -j 4 -L fuzz
