#!/usr/bin/env bash
# Installs what is missing, builds only what the Debian package holds (the
# game, its icons, the launcher and its starter, the man page, the AppStream,
# changelog and copyright files; no tests, benchmarks or tools) with the
# compiler's and linker's flags Debian's own packages get, and makes the
# package. Prints the package's path; installing it is apt's work, as root:
#   apt install ./build-package/velmokrestikinoliki_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
. scripts/owner-builds.sh
# dpkg-buildflags, with all of Debian's hardening (fortified functions,
# stack protector, relocations read-only and bound at start). CMake reads no
# CPPFLAGS: they go with the compiler's flags. The build type adds nothing of
# its own, as in Debian's builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# A folder of its own: build/ is the README's plain CMake build, with tests.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DVKN_BUILD_TESTS=OFF -DVKN_BUILD_BENCH=OFF \
  -DVKN_BUILD_TOOLS=OFF
cmake --build build-package
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >cpack.log) || { cat build-package/cpack.log >&2; exit 1; }
debs=(build-package/*.deb)
echo "The package: $(pwd)/${debs[0]}"
