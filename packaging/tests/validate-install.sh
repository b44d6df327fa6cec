#!/usr/bin/env bash
# What `cmake --install` puts on a system, installed into a scratch folder:
# the program, the launcher, the AppStream file, the icon at every size and
# the copyright file, with the launcher and the AppStream file as the
# desktop's validators want them (desktop-file-validate; appstreamcli,
# offline) and the game's licence named in the AppStream and copyright files.
#
# Usage: validate-install.sh BUILD_DIR APP_ID PROGRAM ICON_NAME PACKAGE
#                            LICENSE_SPDX LICENSE_DEBIAN
set -euo pipefail

build_dir=$1
app_id=$2
program=$3
icon_name=$4
package=$5
license_spdx=$6
license_debian=$7
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "validate-install: $*" >&2
  exit 1
}

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build_dir" --prefix "$root/usr" >"$root/install.log" 2>&1 ||
  { cat "$root/install.log" >&2; fail "cmake --install failed"; }

desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -x "$root/usr/bin/$program" ] || fail "no program at bin/$program"
[ -f "$desktop" ] || fail "no launcher $app_id.desktop"
[ -f "$metainfo" ] || fail "no AppStream file $app_id.metainfo.xml"

# The icon: one PNG per hicolor size, each of the size its folder names.
for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  [ -f "$png" ] || fail "no icon at ${size}x${size}"
  # The width and height of a PNG: bytes 16-23, big-endian.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done

# The launcher starts the installed program and shows the installed icon.
grep -qx "Exec=$program" "$desktop" || fail "the launcher does not run $program"
grep -qx "Icon=$icon_name" "$desktop" || fail "the launcher does not show the icon $icon_name"
grep -qx "Categories=Game;BoardGame;" "$desktop" || fail "the launcher is not in Game;BoardGame;"

# The licence: in the AppStream file, and in the copyright file where Debian
# looks for it.
grep -Fxq "  <project_license>$license_spdx</project_license>" "$metainfo" ||
  fail "the AppStream file does not give the licence $license_spdx"
bash "$here/check-copyright.sh" "$root/usr/share/doc/$package/copyright" "$license_debian" \
  "$here/../../LICENSE" || fail "the installed copyright file is not as Debian wants it"

# Any warning counts as a failure: the validators' exit codes let hints pass.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
report=$(appstreamcli validate --no-net --strict --explain "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $report"
# The tree as a whole: the metainfo file's launchable is the launcher beside it.
report=$(appstreamcli validate-tree --no-net --explain "$root" 2>&1) ||
  fail "appstreamcli validate-tree: $report"
echo "validate-install: the installed files are valid"
