#!/usr/bin/env bash
# Automixes your own recordings through the built VST3 plug-in, the way scripts/main.sh mixes the
# demonstration: one "Send CH n" instance per speaker and one "Ext. Mixer".
#   scripts/automix.sh anna.flac ben.flac carla.wav --out mix.wav [--mode Prio] [--gate -45] ...
#   scripts/automix.sh interview-4ch.wav --out mix.wav          (one speaker per channel)
# Builds the plug-in and the host into build-main first (installing the packages they need) and
# keeps them up to date. Every option: scripts/automix.sh --help
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${BUILD_DIR:-$root/build-main}
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/install-deps.sh" build >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOLT_TESTS=OFF -DVARNOLT_BENCH=OFF >&2
  cmake --build "$build" -j "$(nproc)" --target varnolt-host Varnolt_vst3 >&2
elif ! log=$(cmake --build "$build" -j "$(nproc)" --target varnolt-host Varnolt_vst3 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
host=("$build/tools/host/varnolt-host" automix "$build/Varnolt.vst3")
# The help and the messages speak of this script, which passes the plug-in itself.
for a in "$@"; do
  if [ "$a" = --help ] || [ "$a" = -h ]; then
    "${host[@]}" --help | sed -e '1s|.*|usage: scripts/automix.sh SPEAKER.wav... \| MULTICHANNEL.wav --out MIX.wav [options]|' \
      -e 's|varnolt-host automix build-main/Varnolt.vst3|scripts/automix.sh|'
    exit 0
  fi
done
exec "${host[@]}" "$@"
