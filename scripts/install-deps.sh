#!/usr/bin/env bash
# Installs, with apt-get, what building and testing Quillshift needs on a
# fresh Debian machine. Packages already present are left alone.
set -euo pipefail

packages=(cmake g++ make pkg-config)
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest, Google Benchmark for the micro-benchmarks, and the real
  # clients our SSA and JACOsub output is checked with.
  packages+=(libgtest-dev libbenchmark-dev libass-dev ffmpeg)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
