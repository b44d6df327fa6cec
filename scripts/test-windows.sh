#!/usr/bin/env bash
# The Windows build, made and tested on this Debian machine. Installs what is
# missing; cross-builds the game, its tests and its packages (the installer
# and the portable zip, in build-win/) with MinGW-w64 against the MinGW Qt
# named by VKN_QT_MINGW; then runs the tests under Wine, in a session of
# their own (a private X server and a fresh Wine prefix in a temporary
# folder): the unit tests, the program played end to end, and the installer
# installed, played and uninstalled. Ends with CTest's summary.
#
# VKN_QT_MINGW (default ../shared/qt6.8-mingw) is a folder holding the Qt
# archive qt6-mingw*.tar.xz, which is unpacked into build-win-qt/, or an
# unpacked Qt; packaging/windows/build-qt-mingw.sh makes one from Debian 13's
# source. When the default folder is missing, nothing is built or tested
# and one line says so; under CI (CI=true) that is a failure, so that a CI
# run cannot pass without the Windows build. The build-time programs and the
# end-to-end drivers come from the host build build-test (as scripts/test.sh
# makes it).
#
# Runs on Debian 13: the host tools of the cross build (moc, rcc, uic) must be
# the MinGW Qt's own version, and that Qt is Debian 13's 6.8.2. On Debian 12
# it says so and stops (a failure under CI); a Debian 13 root will do.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test-windows: $*" >&2
  exit 1
}
# Stops without building: a failure under CI, else one line beginning
# "SKIPPED:".
skip() {
  [ "${CI:-}" != true ] || fail "$* (CI must build and test for Windows)"
  echo "SKIPPED: the Windows build and its tests: $*"
  exit 0
}
how_to_make="make one on Debian 13 with packaging/windows/build-qt-mingw.sh (about 10 minutes"\
" with 4 jobs), then VKN_QT_MINGW=<its work folder>/qt6-mingw $0; docs/windows.md, \"The MinGW"\
" Qt\", says how"

qt=${VKN_QT_MINGW:-../shared/qt6.8-mingw}
if [ ! -e "$qt" ]; then
  [ -z "${VKN_QT_MINGW:-}" ] || fail "VKN_QT_MINGW=$qt does not exist"
  skip "no MinGW Qt at $qt: $how_to_make"
fi
# The default MinGW Qt is 6.8.2 and Debian 12's Qt 6.4.2: known before
# anything is installed. (Another MinGW Qt is checked once it is unpacked.)
release=$(. /etc/os-release && echo "${ID:-} ${VERSION_ID:-} ${VERSION_CODENAME:-}")
if [ -z "${VKN_QT_MINGW:-}" ]; then
  case "$release" in
    "debian 12 "* | "debian 11 "*)
      read -r _ version codename <<<"$release"
      skip "this is Debian $version ($codename), whose Qt is older than 6.8.2, the MinGW Qt's version;" \
        "the cross build's host tools (moc, rcc, uic) must be the same Qt, Debian 13's qt6-base-dev:" \
        "run it on Debian 13 or in a Debian 13 root (docs/windows.md, \"The MinGW Qt\", says how)"
      ;;
  esac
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

# The host tools must be the same Qt (its moc's output is built against the
# MinGW Qt's headers).
version_of() {
  cat "$1"/Qt6Core/Qt6CoreConfigVersion*.cmake 2>/dev/null |
    sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)")$/\1/p' | sed -n 1p
}
target_qt=$(version_of "$prefix/lib/cmake")
host_qt=$(version_of /usr/lib/x86_64-linux-gnu/cmake)
[ -n "$target_qt" ] || fail "$prefix names no Qt version (lib/cmake/Qt6Core/Qt6CoreConfigVersion*.cmake)"
[ "$host_qt" = "$target_qt" ] ||
  skip "the MinGW Qt is $target_qt and this machine's Qt is ${host_qt:-missing}: the host tools must" \
    "be the same version (for Qt 6.8.2, Debian 13's qt6-base-dev)"

# --- The host build's build-time programs and end-to-end drivers ----------------
cmake -S . -B build-test "${host_build_options[@]}"
cmake --build build-test -j "$jobs" --target vkn_svgrender vkn_pngs2ico tst_e2e_play tst_e2e_window

# --- The Windows build and its packages ------------------------------------------
# QT_SKIP_AUTO_PLUGIN_INCLUSION=OFF: Debian's Qt CMake files leave out the
# plugins' targets by default, and the packages ship the platform plugin and
# the style from them.
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DVKN_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF -DVKN_HOST_BUILD_DIR="$PWD/build-test"
cmake --build build-win -j "$jobs"
cpack --config build-win/CPackConfig.cmake -B "$PWD/build-win"

# --- Its tests, under Wine -------------------------------------------------------
tests/windows/wine-session.sh ctest --test-dir build-win --output-on-failure -j "$jobs"
