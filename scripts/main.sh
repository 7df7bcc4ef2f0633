#!/usr/bin/env bash
# The main job: builds the plug-in deliverables and mixes a generated four-speaker conversation
# through the built VST3 bundle with the project's host, as a DAW session would: four instances in
# "Send CH 1".."Send CH 4", one per microphone, and one "Ext. Mixer" that mixes them automatically
# and writes its per-channel gains as automation. Writes the mix (WAV), the gains over time (CSV)
# and a picture of them with who talks when (PNG). Prints one line per step; the build's output
# goes to a log (its end and its path are printed when it fails).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build demo
build=${BUILD_DIR:-build-main}
mkdir -p "$build"
log="$(pwd)/$build/main.log"
: >"$log"
# step TEXT COMMAND...: runs one step with its output in the log.
step() {
  local text=$1; shift
  echo "$text"
  if ! "$@" >>"$log" 2>&1; then
    echo "main: failed; the end of the log:" >&2
    tail -n 25 "$log" | sed 's/^/    /' >&2
    echo "main: the whole log: $log" >&2
    exit 1
  fi
}
step "=== Building the plug-ins and the host (log: $log)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLT_TESTS=OFF -DVARNOLT_BENCH=OFF
step "    compiling" cmake --build "$build" -j "$(nproc)"

out="$(pwd)/$build/demo"
mkdir -p "$out"
step "=== Generating a four-speaker conversation" \
  cmake --build "$build" --target demo_conversation  # $out/conversation.wav: one microphone per channel

# The editor's picture is taken in the middle of the longest turn that nobody talks over, so its
# meters and priority LEDs show the mixer at work.
at=$(awk -F, 'NR > 1 { s[NR] = $2; e[NR] = $3; n = NR }
  END { best = 0; at = 1
        for (i = 2; i <= n; i++) { t = s[i] + 0.6 * (e[i] - s[i]); alone = 1
          for (j = 2; j <= n; j++) if (j != i && s[j] <= t && e[j] >= t) alone = 0
          if (alone && e[i] - s[i] > best) { best = e[i] - s[i]; at = t } }
        printf "%.2f", at }' "$out/conversation.timeline.csv")
echo "=== The editors at ${at} s, while one speaker talks: the same mix run once more with the plug-in's code, drawn off-screen"
"$build/tools/snapshot/varnolt-snapshot" "$out/editor-mixer.png" --in "$out/conversation.wav" --at "$at" \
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
echo "  editor of the mixer:   $out/editor-mixer.png  (meters, gains and priority LEDs at ${at} s)"
echo "  editor of a sender:    $out/editor-sender1.png  (\"Send CH 1\")"
