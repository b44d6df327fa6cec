#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
# A folder of its own: build/ is the README's plain CMake build, with tests.
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_BUILD_TESTS=OFF \
  -DVKN_BUILD_BENCH=OFF -DVKN_BUILD_TOOLS=OFF
cmake --build build-play --target velmokrestikinoliki
exec build-play/app/velmokrestikinoliki
