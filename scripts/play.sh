#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_BUILD_TESTS=OFF -DVKN_BUILD_BENCH=OFF
cmake --build build --target velmokrestikinoliki
exec build/app/velmokrestikinoliki
