#!/usr/bin/env bash
# The main job: builds the three plug-in flavours and shows an instance of each as a host sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLT_TESTS=OFF -DVARNOLT_BENCH=OFF
cmake --build build -j "$(nproc)"
for fmt in vst3 vst2 aax; do
  echo "=== $fmt"
  build/tools/describe/varnolt-describe-$fmt | head -n 12
done
echo "(the full parameter table: build/tools/describe/varnolt-describe-vst3)"
