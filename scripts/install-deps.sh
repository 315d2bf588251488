#!/usr/bin/env bash
# Installs, with apt-get, what building and testing Quillshift needs on a
# fresh Debian machine. Packages already present are left alone.
# As root it runs apt-get itself, otherwise through sudo. Without either it
# only prints the missing packages and the command that installs them, and
# exits with status 3.
set -euo pipefail

packages=(cmake g++ make pkg-config)
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest, Google Benchmark for the micro-benchmarks, the real clients
  # our output is checked with: libass and ffmpeg (SSA, JACOsub, RealText),
  # libxml2's xmllint (the SMIL presentation), chromium (headless, a
  # browser reading WebVTT as the tracks of a <video>), and the two manual
  # page checkers.
  packages+=(libgtest-dev libbenchmark-dev libass-dev ffmpeg libxml2-utils chromium mandoc man-db)
  # strace, to see that a conversion starts no other program; clang 14 and
  # its libFuzzer and sanitizer runtimes for the fuzz targets.
  packages+=(strace clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: missing packages: ${missing[*]}" >&2
    echo "install-deps.sh: not root and no sudo; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 3
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
