#!/usr/bin/env bash
# Installs everything Tarnel needs to build, run and test on Debian 12.
# Runs apt-get as root, or through sudo when run by another user.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libpng-dev zlib1g-dev libjpeg-dev libopenjp2-7-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format-14 libclang-rt-14-dev
  fonts-liberation xvfb xauth xclip xdotool
  python3-pil parallel rsync
  desktop-file-utils appstream dpkg-dev file man-db lintian
  g++-mingw-w64-x86-64-posix nasm wine wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
