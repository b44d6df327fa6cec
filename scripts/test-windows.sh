#!/usr/bin/env bash
# The Windows build, made and tested on this Debian machine. Installs what is
# missing; cross-builds the game, its tests and its packages (the installer
# and the portable zip, in build-win/) with MinGW-w64 against the MinGW Qt
# named by VKN_QT_MINGW; then runs the tests under Wine, in a session of
# their own (a private X server and a fresh Wine prefix in a temporary
# folder): the unit tests, the program played end to end, and the installer
# installed, played and uninstalled. Ends with CTest's summary.
#
# VKN_QT_MINGW (default ../shared/qt6-mingw) is a folder holding the Qt
# archive qt6-mingw*.tar.xz, which is unpacked into build-win-qt/, or an
# unpacked Qt. When the default folder is missing, nothing is built or
# tested and one line says so; under CI (CI=true) that is a failure, so that
# a CI run cannot pass without the Windows build. The build-time programs and the end-to-end
# drivers come from the host build build-test (as scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test-windows: $*" >&2
  exit 1
}

qt=${VKN_QT_MINGW:-../shared/qt6-mingw}
if [ ! -e "$qt" ]; then
  [ -z "${VKN_QT_MINGW:-}" ] || fail "VKN_QT_MINGW=$qt does not exist"
  [ "${CI:-}" != true ] || fail "no MinGW Qt at $qt: CI must build and test for Windows" \
    "(the README's Windows section says how to make one)"
  echo "SKIPPED: the Windows build and its tests: no MinGW Qt at $qt" \
    "(the README's Windows section says how to make one)"
  exit 0
fi

scripts/install-deps.sh windows
. scripts/build-options.sh
jobs=$(nproc)

# --- The MinGW Qt ---------------------------------------------------------------
if [ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  prefix=$(cd "$qt" && pwd)
else
  archives=("$qt"/qt6-mingw*.tar.xz)
  [ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] ||
    fail "$qt holds neither an unpacked Qt nor one qt6-mingw*.tar.xz"
  archive=$(realpath "${archives[0]}")
  # Unpacked again only when the archive changes.
  stamp="$archive $(stat -c '%s %Y' "$archive")"
  if [ "$(cat build-win-qt/unpacked 2>/dev/null)" != "$stamp" ]; then
    echo "test-windows: unpacking $archive into build-win-qt/"
    rm -rf build-win-qt
    mkdir build-win-qt
    tar -C build-win-qt -xJf "$archive"
    echo "$stamp" >build-win-qt/unpacked
  fi
  prefixes=(build-win-qt/*/lib/cmake/Qt6/qt.toolchain.cmake)
  [ ${#prefixes[@]} -eq 1 ] && [ -f "${prefixes[0]}" ] || fail "$archive holds no Qt"
  prefix=$(cd "${prefixes[0]%/lib/cmake/Qt6/qt.toolchain.cmake}" && pwd)
fi

# --- The host build's build-time programs and end-to-end drivers ----------------
cmake -S . -B build-test "${host_build_options[@]}"
cmake --build build-test -j "$jobs" --target vkn_svgrender vkn_pngs2ico tst_e2e_play tst_e2e_window

# --- The Windows build and its packages ------------------------------------------
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DVKN_HOST_BUILD_DIR="$PWD/build-test"
cmake --build build-win -j "$jobs"
cpack --config build-win/CPackConfig.cmake -B "$PWD/build-win"

# --- Its tests, under Wine -------------------------------------------------------
tests/windows/wine-session.sh ctest --test-dir build-win --output-on-failure -j "$jobs"
