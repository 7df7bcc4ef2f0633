#!/usr/bin/env bash
# Pictures of the editor, drawn off-screen after a synthetic conversation: "Int. Mixer" with each
# channel group, "Ext. Mixer" with four senders and a "Send CH" instance, at scales 0.5, 1 and 2.
# Usage: scripts/editor-pictures.sh [OUT_DIR]   (default build/editor-pictures; the scale-1
# pictures are also copied to docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=${1:-$build/editor-pictures}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varnolt-snapshot
snap="$build/tools/snapshot/varnolt-snapshot"
mkdir -p "$out" docs
groups=("1 - 8" "9 - 16" "17 - 24" "25 - 32")
for scale in 0.5 1.0 2.0; do
  for g in 0 1 2 3; do
    "$snap" "$out/int-mixer-group$((g + 1))-$scale.png" --scale "$scale" --talkers 32 --seconds 1.5 \
      --set "Channel Count=32" --set "Group Number=${groups[$g]}" --set "NoiseGate=-45"
  done
  "$snap" "$out/ext-mixer-$scale.png" --scale "$scale" --talkers 4 \
    --set "Plugin Mode=Ext. Mixer" --set "Channel Count=4" --set "NoiseGate=-45"
  "$snap" "$out/send-ch3-$scale.png" --scale "$scale" --set "Plugin Mode=Send CH 3"
done
for f in "$out"/*-1.0.png; do
  name=$(basename "$f" -1.0.png)
  cp "$f" "docs/editor-$name.png"
done
echo "Pictures: $out (scale 1 also in docs/)"
