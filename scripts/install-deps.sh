#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demonstration need.
# Usage: scripts/install-deps.sh [build|test|demo]...   (no argument: everything)
# Another apt or dpkg run (unattended upgrades, a second terminal) holds the package lock for a while:
# this script waits for it up to APT_LOCK_TIMEOUT seconds (default 600), then gives up with a message.
# apt's and dpkg's output goes to a log file; the script prints one line per step, and on a failure
# the log's last lines and its path.
set -euo pipefail
want=("$@"); [ ${#want[@]} -gt 0 ] || want=(build test demo)
pkgs=(cmake ninja-build g++ pkg-config libtinyxml-dev juce-modules-source-data fst-dev libcairo2-dev libfreetype-dev libx11-dev libxext-dev libxcomposite-dev
      fonts-roboto-unhinted fonts-dejavu-core libsndfile1-dev libfontconfig-dev python3 python3-markdown weasyprint)
for w in "${want[@]}"; do
  case "$w" in
    build) ;;
    test) pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev fonts-roboto fonts-dejavu-core ardour sox espeak-ng xvfb locales lv2-dev python3
                 python3-numpy python3-soundfile) ;;
    demo) pkgs+=(espeak-ng sox python3 python3-numpy python3-soundfile) ;;
    *) echo "unknown set: $w (build, test or demo)" >&2; exit 2 ;;
  esac
done
# Clang with its sanitizer and libFuzzer runtimes: the clang build of the tests and the fuzzers.
if [[ " ${want[*]} " == *" test "* ]]; then pkgs+=(clang-14 libclang-rt-14-dev); fi
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
lock_timeout=${APT_LOCK_TIMEOUT:-600}
log=""

# Runs an apt-get command, retrying while another package manager holds its lock.
apt_get() {
  local deadline=$((SECONDS + lock_timeout)) said="" out rc
  while true; do
    rc=0
    out=$($SUDO apt-get -o DPkg::Lock::Timeout="$lock_timeout" "$@" 2>&1) || rc=$?
    printf '%s\n' "$out" >>"$log"
    if [ $rc -eq 0 ]; then return 0; fi
    if ! grep -q 'Could not get lock\|Unable to lock' <<<"$out"; then
      echo "install-deps: apt-get $1 failed (exit $rc); the end of its output:" >&2
      printf '%s\n' "$out" | grep -v '^\s*$' | tail -n 5 | sed 's/^/    /' >&2
      echo "install-deps: the whole output: $log" >&2
      return $rc
    fi
    if [ $SECONDS -ge $deadline ]; then
      printf '%s\n' "$out" | tail -n 3 >&2
      echo "install-deps: another package manager still holds the lock after ${lock_timeout} s;" \
           "let it finish (or set APT_LOCK_TIMEOUT) and run again" >&2
      return $rc
    fi
    [ -n "$said" ] || echo "install-deps: waiting for another apt/dpkg run to release its lock (up to ${lock_timeout} s)..." >&2
    said=1
    sleep 5
  done
}

missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp "${TMPDIR:-/tmp}/varnolt-install-deps.XXXXXX")
  echo "install-deps: updating the package lists (log: $log)"
  apt_get update -qq
  echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
  echo "install-deps: done"
fi
# A locale with a decimal comma, so the tests can check that documents keep their decimal point.
if [[ " ${want[*]} " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
