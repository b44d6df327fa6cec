#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test,
# skipping those already there. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils
  libxcb1-dev
  desktop-file-utils appstream dpkg-dev
  # A second compiler for the sanitizer build.
  clang
  # The Windows build (scripts/test-windows.sh): MinGW-w64, Wine to run its
  # tests (with its own fonts: the title bar buttons draw with them), NSIS for
  # its installer, ImageMagick for screenshots under Wine.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 fonts-wine nsis xz-utils imagemagick
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
