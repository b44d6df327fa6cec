#!/usr/bin/env bash
# What `cmake --install` puts on a system, installed into a scratch folder:
# the program, the launcher, the AppStream file, the icon at every size and
# the copyright file, with the launcher and the AppStream file as the
# desktop's validators want them (desktop-file-validate; appstreamcli,
# offline), the game's licence named in the AppStream and copyright files and
# its web address as the AppStream homepage, unless the address is the
# placeholder. Then scripts/uninstall.sh removes it all again, folders too.
#
# Usage: validate-install.sh BUILD_DIR APP_ID PROGRAM ICON_NAME PACKAGE
#                            LICENSE_SPDX LICENSE_DEBIAN WEBSITE IS_PLACEHOLDER
set -euo pipefail

build_dir=$1
app_id=$2
program=$3
icon_name=$4
package=$5
license_spdx=$6
license_debian=$7
website=$8
website_is_placeholder=$9
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "validate-install: $*" >&2
  exit 1
}

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

# launcher_command DESKTOP_FILE: the launcher's Exec line as its words, one a
# line, unquoted as the desktop entry rules say: the value's backslash
# escapes first, then double-quoted words with \" \` \$ and \\ inside, read
# as the shell reads a double-quoted word.
launcher_command() {
  local value
  value=$(sed -n 's/^Exec=//p' "$1")
  value=${value//\\\\/\\}
  eval "set -- $value"
  printf '%s\n' "$@"
}

# check_launcher_folder DESKTOP_FILE: the launcher's command, run with a
# stand-in program of the same name that reports the folder it was started
# in, starts it in $XDG_DATA_HOME/PROGRAM, by default
# ~/.local/share/PROGRAM, and makes that folder when it is missing.
check_launcher_folder() {
  local words home stub data got
  mapfile -t words < <(launcher_command "$1")
  [ ${#words[@]} -gt 0 ] || fail "the launcher has no command"
  home=$root/home
  stub=$root/stub
  mkdir -p "$home" "$stub"
  printf '#!/bin/sh\npwd -P >"%s/started-in"\n' "$root" >"$stub/$program"
  chmod +x "$stub/$program"
  for data in "" "$root/data home" relative/data; do
    rm -rf "$home/.local" "$root/data home" "$root/started-in"
    if [ -z "$data" ]; then
      (cd / && env -u XDG_DATA_HOME HOME="$home" PATH="$stub:$PATH" "${words[@]}") ||
        fail "the launcher's command failed"
    else
      (cd / && HOME="$home" XDG_DATA_HOME="$data" PATH="$stub:$PATH" "${words[@]}") ||
        fail "the launcher's command failed"
    fi
    local wanted=$home/.local/share/$program
    # A relative XDG_DATA_HOME is not a folder the desktop rules accept.
    [ -n "$data" ] && [ "${data#/}" != "$data" ] && wanted=$data/$program
    [ -f "$root/started-in" ] || fail "the launcher did not start $program (XDG_DATA_HOME=$data)"
    got=$(cat "$root/started-in")
    [ "$got" = "$(cd "$wanted" && pwd -P)" ] ||
      fail "the launcher started $program in $got, not in $wanted (XDG_DATA_HOME=$data)"
  done
}

root=$(mktemp -d)
# The install writes its manifest into the build folder: whatever a real
# install left there is put back afterwards, for scripts/uninstall.sh.
manifest=$build_dir/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$root/manifest.saved"
restore_manifest() {
  if [ -f "$root/manifest.saved" ]; then
    cp -p "$root/manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
}
trap 'restore_manifest; rm -rf "$root"' EXIT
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

# The launcher starts the installed program, in the user's data folder, and
# shows the installed icon.
check_launcher_folder "$desktop"
grep -qx "Icon=$icon_name" "$desktop" || fail "the launcher does not show the icon $icon_name"
grep -qx "Categories=Game;BoardGame;" "$desktop" || fail "the launcher is not in Game;BoardGame;"

# The licence: in the AppStream file, and in the copyright file where Debian
# looks for it.
grep -Fxq "  <project_license>$license_spdx</project_license>" "$metainfo" ||
  fail "the AppStream file does not give the licence $license_spdx"
bash "$here/check-copyright.sh" "$root/usr/share/doc/$package/copyright" "$license_debian" \
  "$here/../../LICENSE" || fail "the installed copyright file is not as Debian wants it"

# The web address: the AppStream homepage, left out while it is the
# placeholder.
homepage=$(grep -c '<url type="homepage">' "$metainfo" || true)
if [ "$website_is_placeholder" = ON ]; then
  [ "$homepage" = 0 ] || fail "the AppStream file gives the placeholder address as its homepage"
else
  grep -Fxq "  <url type=\"homepage\">$website</url>" "$metainfo" ||
    fail "the AppStream file does not give the homepage $website"
fi

# Any warning counts as a failure: the validators' exit codes let hints pass.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# AppStream 1.0 (Debian 13) calls `developer_name` deprecated in favour of a
# `developer` block that 0.16 (Debian 12) does not know, and wants a homepage
# where the game has none yet: those notes alone let the file pass. Any
# other hint, on either release, fails.
transition_tags='developer-name-tag-deprecated|developer-info-missing'
[ "$website_is_placeholder" = ON ] && transition_tags+='|url-homepage-missing'
appstream_check() {
  local report rest
  report=$(appstreamcli "$@" 2>&1) && return 0
  rest=$(grep -E '^ *[EWIP]: ' <<<"$report" |
    grep -Ev "^ *[EWIP]: [^ ]*: ($transition_tags)\b" || true)
  if [ -n "$rest" ] || ! grep -qE '^ *[EWIP]: ' <<<"$report"; then
    fail "appstreamcli $1: $(appstreamcli "$@" --explain 2>&1)"
  fi
}
appstream_check validate --no-net --strict "$metainfo"
# The tree as a whole: the metainfo file's launchable is the launcher beside it.
appstream_check validate-tree --no-net "$root"
# The uninstall the README gives: nothing stays but the prefix's bin and
# share.
bash "$here/../../scripts/uninstall.sh" "$build_dir" >/dev/null || fail "scripts/uninstall.sh failed"
left=$(cd "$root/usr" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./bin ./share " ] || fail "after scripts/uninstall.sh there stay: $left"
echo "validate-install: the installed files are valid, and the uninstall removes them"
