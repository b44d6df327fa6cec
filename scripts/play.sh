#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it as the desktop's
# menu entry does, in the same folder, so both keep the same records:
# $XDG_DATA_HOME/velmokrestikinoliki, by default
# ~/.local/share/velmokrestikinoliki, made when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
. scripts/owner-builds.sh
# A folder of its own: build/ is the README's plain CMake build, with tests.
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_BUILD_TESTS=OFF \
  -DVKN_BUILD_BENCH=OFF -DVKN_BUILD_TOOLS=OFF
cmake --build build-play --target velmokrestikinoliki
# The menu entry's own starter, with the program just built.
exec packaging/start-in-data-folder "$PWD/build-play/app/velmokrestikinoliki"
