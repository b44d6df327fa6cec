#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. The game runs in
# the folder the desktop's menu entry starts it in, so both keep the same
# records: $XDG_DATA_HOME/velmokrestikinoliki, by default
# ~/.local/share/velmokrestikinoliki, made when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
# A folder of its own: build/ is the README's plain CMake build, with tests.
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_BUILD_TESTS=OFF \
  -DVKN_BUILD_BENCH=OFF -DVKN_BUILD_TOOLS=OFF
cmake --build build-play --target velmokrestikinoliki
program=$PWD/build-play/app/velmokrestikinoliki
# The desktop's rules take an absolute XDG_DATA_HOME only.
case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME ;;
  *) data=$HOME/.local/share ;;
esac
data=$data/velmokrestikinoliki
# As from the menu: should the folder not be made, the game starts all the
# same, here.
if mkdir -p "$data" && cd "$data"; then
  echo "The records: $data/records.dat"
fi
exec "$program"
