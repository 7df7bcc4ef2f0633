#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demonstration need.
# Usage: scripts/install-deps.sh [build|test|demo]...   (no argument: everything)
set -euo pipefail
want=("$@"); [ ${#want[@]} -gt 0 ] || want=(build test demo)
pkgs=(cmake ninja-build g++ pkg-config libtinyxml-dev juce-modules-source-data fst-dev libcairo2-dev libx11-dev)
for w in "${want[@]}"; do
  case "$w" in
    build) ;;
    test) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev ardour sox espeak-ng xvfb locales lv2-dev python3) ;;
    demo) pkgs+=(espeak-ng sox python3) ;;
    *) echo "unknown set: $w" >&2; exit 2 ;;
  esac
done
# Clang with its sanitizer and libFuzzer runtimes: the clang build of the tests and the fuzzers.
if [[ " ${want[*]} " == *" test "* ]]; then pkgs+=(clang-14 libclang-rt-14-dev); fi
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, so the tests can check that documents keep their decimal point.
if [[ " ${want[*]} " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
