#!/usr/bin/env bash
# Installs, with apt-get, what building and testing Quillshift needs on a
# fresh Debian machine. Packages already present are left alone.
set -euo pipefail

packages=(cmake g++ make pkg-config)
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest, and the real clients our SSA and JACOsub output is checked with.
  packages+=(libgtest-dev libass-dev ffmpeg)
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
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
