#!/usr/bin/env bash
# Installs what is missing, builds only what the Debian package holds (the
# game, its icons, the launcher, the AppStream and copyright files; no tests,
# benchmarks or tools) and makes the package. Prints the package's path;
# installing it is apt's work, as root:
#   apt install ./build-package/velmokrestikinoliki_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
# A folder of its own: build/ is the README's plain CMake build, with tests.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_BUILD_TESTS=OFF \
  -DVKN_BUILD_BENCH=OFF -DVKN_BUILD_TOOLS=OFF
cmake --build build-package
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >cpack.log) || { cat build-package/cpack.log >&2; exit 1; }
debs=(build-package/*.deb)
echo "The package: $(pwd)/${debs[0]}"
