#!/usr/bin/env bash
# The main job: builds the plug-in deliverables and mixes a generated four-speaker conversation
# through the built VST3 bundle with the project's host, as a DAW session would: four instances in
# "Send CH 1".."Send CH 4", one per microphone, and one "Ext. Mixer" that mixes them automatically
# and writes its per-channel gains as automation. Writes the mix (WAV), the gains over time (CSV)
# and a picture of them with who talks when (PNG).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build demo
build=${BUILD_DIR:-build-main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLT_TESTS=OFF -DVARNOLT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

out="$(pwd)/$build/demo"
mkdir -p "$out"
cmake --build "$build" --target demo_conversation  # $out/conversation.wav: one microphone per channel

echo "=== The editors as the conversation ends: the same mix run once more with the plug-in's code, drawn off-screen"
"$build/tools/snapshot/varnolt-snapshot" "$out/editor-mixer.png" --in "$out/conversation.wav" \
  --set "Plugin Mode=Ext. Mixer" --set "Channel Count=4" --set "Mix Mode=Auto Bal." --set "NoiseGate=-50" \
  --set "Propagate sender gain Off/On=On" --set "Write Automation Off/On=On" \
  --sender-picture "$out/editor-sender1.png"

echo
echo "=== Mixing four microphones: four senders and one mixer, block by block in one process"
"$build/tools/host/varnolt-host" automix "$build/Varnolt.vst3" "$out/conversation.wav" \
  --out "$out/mix.wav" --mode "Auto Bal." --gate -50 \
  --gains "$out/gains.csv" --plot "$out/gains.png" --timeline "$out/conversation.timeline.csv"
echo "  input (4 microphones): $out/conversation.wav"
echo "  who talks when:        $out/conversation.timeline.csv"
echo "  editor of the mixer:   $out/editor-mixer.png  (meters, gains and priority LEDs as the conversation ends)"
echo "  editor of a sender:    $out/editor-sender1.png  (\"Send CH 1\")"
