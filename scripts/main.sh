#!/usr/bin/env bash
# The main job: builds the plug-in deliverables and mixes a four-speaker conversation through the
# built VST3 bundle with the project's host: four instances in "Send CH 1".."Send CH 4", one per
# microphone, and one "Ext. Mixer" that mixes them automatically and writes its per-channel gains
# as automation. Writes the mix (WAV), the gains over time (CSV) and a picture of them (PNG).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build demo
build=${BUILD_DIR:-build-main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLT_TESTS=OFF -DVARNOLT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

out="$build/demo"
mkdir -p "$out"
cmake --build "$build" --target demo_conversation  # $out/conversation.wav: one microphone per channel
host="$build/tools/host/varnolt-host"
bundle="$build/Varnolt.vst3"

echo "=== The plug-in as a host sees it"
"$host" info "$bundle" | head -n 4

echo "=== Mixing four microphones: four senders and one mixer, block by block in one process"
senders=()
for ch in 1 2 3 4; do
  senders+=(--instance --in "$out/conversation.wav" --in-channels "$ch" --set "Plugin Mode=Send CH $ch"
            --out "$out/sender$ch.wav")
done
"$host" run "$bundle" --host "Varnolt Host" --block 512 \
  "${senders[@]}" \
  --instance --out "$out/mix.wav" --set "Plugin Mode=Ext. Mixer" --set "Channel Count=4" \
             --set "Mix Mode=Auto Bal." --set "NoiseGate=-50" --set "Propagate sender gain Off/On=On" \
             --set "Write Automation Off/On=On" --automation "$out/gains.csv" --state-out "$out/mixer.state"

"$host" plot "$out/gains.csv" "$out/gains.png" --title "Varnolt: channel gains of the automatic mix"

echo "=== The editors as the conversation ends: the same mix run once more with the plug-in's code, drawn off-screen"
"$build/tools/snapshot/varnolt-snapshot" "$out/editor-mixer.png" --in "$out/conversation.wav" \
  --set "Plugin Mode=Ext. Mixer" --set "Channel Count=4" --set "Mix Mode=Auto Bal." --set "NoiseGate=-50" \
  --set "Propagate sender gain Off/On=On" --set "Write Automation Off/On=On" \
  --sender-picture "$out/editor-sender1.png"

echo
echo "Input (4 microphones):   $out/conversation.wav  (timeline: $out/conversation.json)"
echo "Automatic mix (stereo):  $out/mix.wav"
echo "Gains over time (CSV):   $out/gains.csv  (dB per channel, from the mixer's automation output)"
echo "Gains over time (PNG):   $out/gains.png"
echo "Each sender's output:    $out/sender1.wav .. $out/sender4.wav"
echo "The mixer's saved state: $out/mixer.state"
echo "Mixer's editor (PNG):    $out/editor-mixer.png  (meters, gains and priority LEDs as the conversation ends)"
echo "Sender's editor (PNG):   $out/editor-sender1.png  (\"Send CH 1\")"
