#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test
# headless twice: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Ends with CTest's summary of the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVKN_WERROR=ON -DVKN_SANITIZE=ON \
  -DVKN_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKN_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
