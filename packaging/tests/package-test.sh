#!/usr/bin/env bash
# The Debian package as a user meets it, without changing this machine:
# built by CPack from a build tree; checked (dependencies, section, files,
# and lintian where it is installed); unpacked into a scratch folder, where
# the program is started from the launcher's command on a private X server
# and closed from its title bar (WINDOW_TEST does that), with the icons it
# installs; its copyright file checked against the game's licence; and its
# dependencies resolved by apt-get, as a simulation.
#
# With VKN_TEST_INSTALL_PACKAGE=1 it also installs the package on this
# machine with apt-get, starts the installed program the same way and
# removes the package again. That needs root; without it that part is
# skipped (exit 77).
#
# Usage: package-test.sh BUILD_DIR WINDOW_TEST PACKAGE APP_ID PROGRAM ICON_NAME
#                        LICENSE_DEBIAN WEBSITE WEBSITE_IS_PLACEHOLDER MAINTAINER
set -euo pipefail

build_dir=$1
window_test=$2
package=$3
app_id=$4
program=$5
icon_name=$6
license=$7
website=$8
website_is_placeholder=$9
maintainer=${10}
here=$(cd "$(dirname "$0")" && pwd)
skipped=77

fail() {
  echo "package test: $*" >&2
  exit 1
}

# start_and_close PROGRAM PREFIX WHICH: the window test on a private X server,
# with the icons PROGRAM's package put under PREFIX.
start_and_close() {
  VKN_E2E_PROGRAM=$1 \
    VKN_E2E_ICON_PATTERN="$2/share/icons/hicolor/%1x%1/apps/$icon_name.png" \
    QT_QPA_PLATFORM=xcb \
    xvfb-run -a -n 160 -s "-screen 0 1280x1024x24" "$window_test" ||
    fail "the $3 program did not start and close as it should"
}

# launcher_program DESKTOP_FILE: the program the launcher's command ends by
# running, its last word (the starter before it moves to the user's data
# folder; validate-install.sh checks that part).
launcher_program() {
  sed -n 's/^Exec=.* //p' "$1"
}

for tool in cpack dpkg-deb dpkg-shlibdeps xvfb-run; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

work=$(mktemp -d)
chmod 755 "$work"  # apt reads the package as its own unprivileged user
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    dpkg -r "$package" >/dev/null 2>&1 || echo "package test: could not remove $package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- Build ---------------------------------------------------------------------
# Under a user's umask of 002, Debian 13's default: the package's modes must
# not follow it.
(umask 002 && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
echo "package test: built $(basename "$deb")"

# --- Control fields --------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer), not $maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends), not qt6-wayland"
# No homepage while the address is the placeholder.
homepage=$website
[ "$website_is_placeholder" = ON ] && homepage=
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage: $(field Homepage), not \"$homepage\""

# --- Files: the program, the launcher, the AppStream file, the icons, the
# copyright file; nothing else.
copyright=usr/share/doc/$package/copyright
expected=(
  "./usr/games/$program"
  "./usr/libexec/$program/start-in-data-folder"
  "./usr/share/applications/$app_id.desktop"
  "./usr/share/metainfo/$app_id.metainfo.xml"
  "./usr/share/man/man6/$program.6.gz"
  "./$copyright"
  "./usr/share/doc/$package/changelog.gz"
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png")
done
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$files" = "$wanted" ] || fail "the package holds:
$files
instead of:
$wanted"
# Folders and programs rwxr-xr-x, other files rw-r--r--, all root's.
modes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--)$/ || $2 != "root/root" { print $1, $2, $6 }')
[ -z "$modes" ] || fail "the package holds, with modes or owners Debian's packages do not have:
$modes"

# --- lintian, the release's own, where it is installed ------------------------------
# No error and no warning, but for those that say only what the game does not
# have yet: a mail address for the Maintainer field and the changelog's
# signature (while VKN_MAINTAINER names none), and a homepage for the
# AppStream file (while the web address is the placeholder; Debian 13's
# validator asks for one, and validate-install.sh checks that it is all that
# validator finds).
if command -v lintian >/dev/null; then
  tolerated=()
  [[ "$maintainer" =~ \<[^@\>]+@[^\>]+\>$ ]] ||
    tolerated+=(malformed-contact syntax-error-in-debian-changelog)
  [ "$website_is_placeholder" = ON ] && tolerated+=(appstream-metadata-validation-failed)
  # Exit status 2: it found an error; 1: it did not run.
  status=0
  HOME=$work TMPDIR=$work lintian "$deb" >"$work/lintian.log" 2>&1 || status=$?
  grep -Ev '^running with root privileges' "$work/lintian.log" >&2 || true
  [ "$status" -ne 1 ] || fail "lintian did not run"
  found=$(sed -n 's/^[EW]: [^ ]* \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)
  for tag in $found; do
    [[ " ${tolerated[*]} " == *" $tag "* ]] || fail "lintian: $tag (see its report above)"
  done
  echo "package test: lintian $(lintian --version | sed 's/^Lintian v//') finds no error or warning" \
    "${tolerated:+but those of what the game does not have yet (${tolerated[*]})}"
else
  echo "package test: lintian is not installed: the package is not checked by it"
fi

# --- Unpacked: the launcher's command starts the program ----------------------------
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
check_copyright() {
  bash "$here/check-copyright.sh" "$1" "$license" "$here/../../LICENSE" ||
    fail "the $2 copyright file is not as Debian wants it"
}
check_copyright "$root/$copyright" unpacked
launcher=$root/usr/share/applications/$app_id.desktop
command=$(launcher_program "$launcher")
unpacked_program=$root$command
[ "${command#/usr/games/}" != "$command" ] && [ -x "$unpacked_program" ] ||
  fail "the launcher's command ends with \"$command\", not the package's program in /usr/games"

# The dependencies: every package that holds a library the program loads,
# and the one that holds Qt's X11 platform plugin, which it loads at run time;
# each as this release names it.
depends=$(field Depends)
echo "package test: Depends: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
# owner FILE: the package that holds FILE, under any of its names (/lib is
# /usr/lib, and dpkg knows each file by the one its package gives).
owner() {
  local real name
  real=$(realpath "$1")
  for name in "$1" "${1#/usr}" "/usr$1" "$real" "${real#/usr}"; do
    dpkg-query --search "$name" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return
  done
  fail "no package holds $1"
}
loaded=$(ldd "$unpacked_program")
needed=$(objdump -p "$unpacked_program" | awk '$1 == "NEEDED" { print $2 }' |
  while read -r library; do
    owner "$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' <<<"$loaded")"
  done)
needed+=$'\n'$(dpkg-query --search '*/qt6/plugins/platforms/libqxcb.so' | sed -n '1s/[:,].*//p')
for package_needed in $(sort -u <<<"$needed"); do
  grep -Fxq "$package_needed" <<<"$depends_names" || fail "Depends lacks $package_needed"
done

echo "package test: starting the unpacked $command"
# It links the system's Qt, which the package depends on.
start_and_close "$unpacked_program" "$root/usr" unpacked

# --- The dependencies, as apt would resolve them -------------------------------------
# A simulation installs nothing, but as root apt still writes its planner's
# log to /var/log/apt and rewrites stale package caches in /var/cache/apt:
# the log goes to the scratch folder here and the caches stay in memory.
if command -v apt-get >/dev/null; then
  mkdir "$work/apt-log"
  apt-get install --simulate --no-install-recommends -o Dir::Log="$work/apt-log" \
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
    "$deb" >"$work/simulate.log" 2>&1 ||
    { cat "$work/simulate.log" >&2; fail "apt-get cannot resolve the package's dependencies"; }
  echo "package test: apt-get resolves the dependencies (simulated)"
fi

if [ "${VKN_TEST_INSTALL_PACKAGE:-}" != 1 ]; then
  echo "package test: the package builds, unpacks and starts (set VKN_TEST_INSTALL_PACKAGE=1" \
    "to install it on this machine too)"
  exit 0
fi

# --- Installed for real, as asked: install, start, close, remove ----------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: installing a package needs root; the installation is skipped"
  exit $skipped
fi
# One package test at a time on this machine, whichever build tree runs it.
exec 9>/tmp/"$package"-package-test.lock
flock -w 600 9 || fail "another package test holds the lock"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "package test: $package is installed here already; this test would replace and" \
    "remove it. Remove it first (dpkg -r $package). The installation is skipped."
  exit $skipped
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install failed"; }
installed=yes
launcher=/usr/share/applications/$app_id.desktop
[ -f "$launcher" ] || fail "the launcher is not installed"
command=$(launcher_program "$launcher")
installed_program=$command
[ -x "$installed_program" ] || fail "the launcher's command ends with \"$command\", which is not installed"
check_copyright "/$copyright" installed
echo "package test: starting $installed_program"

start_and_close "$installed_program" /usr installed

dpkg -r "$package" >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r failed"; }
installed=no
[ ! -e "/usr/games/$program" ] && [ ! -e "$launcher" ] && [ ! -e "/$copyright" ] ||
  fail "files stayed after dpkg -r"
echo "package test: the package builds, installs, starts and is removed"
