#!/usr/bin/env bash
# Installs the Debian packages the game needs, skipping those already there;
# the names hold on Debian 12 and 13, the releases it is tested on. Uses sudo
# when not run as root. For the tests it then checks that the sanitizer
# build can really link, rather than trusting the list.
#   scripts/install-deps.sh play      to build and play
#   scripts/install-deps.sh package   also to make the Debian package
#   scripts/install-deps.sh test      also to run every test (the default)
#   scripts/install-deps.sh windows   also to build and test for Windows
set -euo pipefail

what=${1:-test}
case "$what" in
  play | package | test | windows) ;;
  *)
    echo "usage: $0 [play|package|test|windows]" >&2
    exit 2
    ;;
esac

# What this machine is: Debian 12 and 13 are tested; another Debian-like
# system goes on with Debian's names, with a word that it is untested.
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "This system has no apt-get: the scripts install Debian's packages and work on" \
    "Debian 12 and 13 only. Install CMake, Ninja, a C++20 compiler and Qt 6 (Widgets, Svg)" \
    "yourself and build as the README's \"With CMake\" section says." >&2
  exit 1
fi
release=$( (. /etc/os-release 2>/dev/null && echo "${ID:-}:${VERSION_ID:-}:${PRETTY_NAME:-unknown}") || echo "::unknown")
case "$release" in
  debian:12:* | debian:13:*) ;;
  *)
    echo "Note: this is ${release#*:*:}; the scripts are tested on Debian 12 and 13 only." \
      "Going on with Debian's package names." >&2
    ;;
esac

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6
  fonts-dejavu-core
)
if [ "$what" != play ]; then
  # CPack's Debian packager: dpkg-shlibdeps finds the dependencies, file tells
  # it which files are programs.
  packages+=(dpkg-dev file)
fi
if [ "$what" != play ] && [ "$what" != package ]; then
  packages+=(
    xvfb xauth xdotool x11-utils
    # A real window manager for the window tests.
    openbox
    libxcb1-dev
    desktop-file-utils appstream
    # A second compiler for the sanitizer build, its sanitizer and libFuzzer
    # runtimes (not among clang's own dependencies), and llvm-symbolizer so
    # that a sanitizer's report names the code.
    clang libclang-rt-dev llvm
    # The accessibility tests: a private D-Bus session, the accessibility bus
    # and an AT-SPI client; the screen reader Orca and its speech server.
    dbus-daemon at-spi2-core python3-pyatspi orca speech-dispatcher
    # The same round under Wayland: a headless compositor and Qt's plugin.
    weston qt6-wayland
  )
  packages+=(
    # The desktops' tests: a Wayland compositor that draws its own title bars
    # (sway, with grim for its screenshots), and Qt's GTK 3 theme, which
    # GNOME, Xfce, MATE and Cinnamon users have.
    sway grim qt6-gtk-platformtheme
  )
  packages+=(
    # The launcher started by the desktops' own launchers (gio, gtk-launch,
    # dex), and the Debian package checked by lintian.
    libglib2.0-bin libgtk-3-bin dex lintian
  )
  packages+=(
    # The records' crash test on a real file system: an ext4 image (mkfs.ext4).
    e2fsprogs
  )
  packages+=(
    # The KWin round: KWin's Wayland session and its Breeze title bars.
    kwin-wayland kwin-style-breeze
  )
fi
if [ "$what" = windows ]; then
  packages+=(
    # MinGW-w64, Wine to run its tests (with its own fonts: the title bar
    # buttons draw with them), NSIS for its installer, ImageMagick for
    # screenshots under Wine, icoutils to read the program's resources back,
    # the locales' sources to start the game in a Russian and an English
    # locale, procps to find the game started through the shell, e2fsprogs
    # (chattr) to close a folder to new files even for root.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine wine64 fonts-wine nsis xz-utils imagemagick icoutils locales procps e2fsprogs
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# The sanitizer build (scripts/test.sh) links AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer: a program of one line shows
# whether it can, whatever the package list says.
probe_sanitizer_build() {
  [ "$what" = test ] || [ "$what" = windows ] || return 0
  local scratch
  scratch=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$scratch/probe.cpp"
  if ! clang++ -fsanitize=address,undefined,fuzzer "$scratch/probe.cpp" -o "$scratch/probe" \
    >"$scratch/log" 2>&1; then
    cat "$scratch/log" >&2
    rm -rf "$scratch"
    echo "install-deps: clang++ cannot link the sanitizer build's runtimes: the package" \
      "libclang-rt-dev (clang's sanitizer and libFuzzer runtimes) is missing or does not" \
      "match clang." >&2
    exit 1
  fi
  rm -rf "$scratch"
  command -v llvm-symbolizer >/dev/null || {
    echo "install-deps: llvm-symbolizer is missing (package llvm)." >&2
    exit 1
  }
}

if [ ${#missing[@]} -eq 0 ]; then
  probe_sanitizer_build
  exit 0
fi

# Without sudo, or where sudo refuses, the one command to run as root: it
# installs the packages and nothing else, so that the build stays the user's.
ask_root() {
  local again
  case "$what" in
    play | package) again=scripts/$what.sh ;;
    test) again=scripts/test.sh ;;
    windows) again=scripts/test-windows.sh ;;
  esac
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them with this one command, which asks for root's password:" >&2
  echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
  echo "then run $again again, as yourself." >&2
  exit 1
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || ask_root
  sudo -v || ask_root
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
probe_sanitizer_build
