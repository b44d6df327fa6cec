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

# check_launcher DESKTOP_FILE: the launcher's command is plain, two words
# any launcher reads alike (the installed starter and the installed game, by
# their full paths, nothing quoted or escaped); run with a stand-in for the
# game that reports the folder it was started in, it starts it in
# $XDG_DATA_HOME/PROGRAM, by default ~/.local/share/PROGRAM (also for an
# XDG_DATA_HOME that is empty or relative, which the desktop rules do not
# accept), and makes that folder when it is missing.
check_launcher() {
  local exec words starter game home stub data got wanted
  exec=$(sed -n 's/^Exec=//p' "$1")
  [[ "$exec" =~ ^[A-Za-z0-9._/+-]+\ [A-Za-z0-9._/+-]+$ ]] ||
    fail "the launcher's command is not two plain words: $exec"
  read -r starter game <<<"$exec"
  [ "$starter" = "$root/usr/libexec/$program/start-in-data-folder" ] && [ -x "$starter" ] ||
    fail "the launcher's command does not start with the installed starter: $exec"
  [ "$game" = "$root/usr/games/$program" ] || fail "the launcher does not start the installed game: $exec"
  home=$root/home
  stub=$root/stub
  mkdir -p "$home" "$stub"
  printf '#!/bin/sh\npwd -P >"%s/started-in"\n' "$root" >"$stub/$program"
  chmod +x "$stub/$program"
  for data in unset "" "$root/data home" relative/data; do
    rm -rf "$home/.local" "$root/data home" "$root/started-in"
    if [ "$data" = unset ]; then
      (cd / && env -u XDG_DATA_HOME HOME="$home" "$starter" "$stub/$program") ||
        fail "the launcher's command failed"
    else
      (cd / && HOME="$home" XDG_DATA_HOME="$data" "$starter" "$stub/$program") ||
        fail "the launcher's command failed"
    fi
    wanted=$home/.local/share/$program
    [ "${data#/}" != "$data" ] && wanted=$data/$program
    [ -f "$root/started-in" ] || fail "the launcher did not start $program (XDG_DATA_HOME=$data)"
    got=$(cat "$root/started-in")
    [ "$got" = "$(cd "$wanted" && pwd -P)" ] ||
      fail "the launcher started $program in $got, not in $wanted (XDG_DATA_HOME=$data)"
  done
  # A data folder that cannot be made: the game starts all the same, and the
  # starter says where its records go instead.
  rm -f "$root/started-in"
  : >"$root/not-a-folder"
  (cd / && HOME="$home" XDG_DATA_HOME="$root/not-a-folder" "$starter" "$stub/$program") \
    2>"$root/starter.err" || fail "the launcher's command failed where no data folder can be made"
  [ "$(cat "$root/started-in" 2>/dev/null)" = / ] ||
    fail "where no data folder can be made, the game did not start where it was started"
  grep -q "cannot use $root/not-a-folder/$program" "$root/starter.err" ||
    fail "where no data folder can be made, the starter did not say so"
}

. "$here/scratch-install.sh"

desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -x "$root/usr/games/$program" ] || fail "no program at games/$program"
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
check_launcher "$desktop"
grep -qx "Icon=$icon_name" "$desktop" || fail "the launcher does not show the icon $icon_name"
grep -qx "Categories=Game;BoardGame;" "$desktop" || fail "the launcher is not in Game;BoardGame;"

# The licence: in the AppStream file, and in the copyright file where Debian
# looks for it.
grep -Fxq "  <project_license>$license_spdx</project_license>" "$metainfo" ||
  fail "the AppStream file does not give the licence $license_spdx"
bash "$here/check-copyright.sh" "$root/usr/share/doc/$package/copyright" "$license_debian" \
  "$here/../../LICENSE" || fail "the installed copyright file is not as Debian wants it"

# The web address: the AppStream homepage and the screenshots under it, left
# out while it is the placeholder.
homepage=$(grep -c '<url type="homepage">' "$metainfo" || true)
screenshots=$(grep -c '<screenshot[ >]' "$metainfo" || true)
if [ "$website_is_placeholder" = ON ]; then
  [ "$homepage" = 0 ] || fail "the AppStream file gives the placeholder address as its homepage"
  [ "$screenshots" = 0 ] || fail "the AppStream file names screenshots under the placeholder address"
else
  grep -Fxq "  <url type=\"homepage\">$website</url>" "$metainfo" ||
    fail "the AppStream file does not give the homepage $website"
  [ "$screenshots" -gt 0 ] || fail "the AppStream file shows no screenshots"
fi

# What an English and a Russian desktop show: the names, and one line on the
# game that is the same in the menu and in the software centre.
entry() { sed -n "s/^$1=//p" "$desktop"; }
summary() { sed -n "s|^  <summary$1>\\(.*\\)</summary>\$|\\1|p" "$metainfo"; }
[ "$(entry Name)" = VelmoKrestikiNoliki ] && [ "$(entry 'Name\[ru\]')" = ВельмоКрестикиНолики ] ||
  fail "the launcher's names are not VelmoKrestikiNoliki and, in Russian, ВельмоКрестикиНолики"
[ -n "$(entry GenericName)" ] && [ -n "$(entry 'GenericName\[ru\]')" ] ||
  fail "the launcher lacks a generic name in English or Russian"
[ -n "$(entry Comment)" ] && [ "$(entry Comment)" = "$(summary '')" ] ||
  fail "the launcher's comment \"$(entry Comment)\" is not the AppStream summary \"$(summary '')\""
[ -n "$(entry 'Comment\[ru\]')" ] && [ "$(entry 'Comment\[ru\]')" = "$(summary ' xml:lang="ru"')" ] ||
  fail "the launcher's Russian comment is not the AppStream file's Russian summary"
for keyword in noughts crosses tic-tac-toe; do
  [[ ";$(entry Keywords)" == *";$keyword;"* ]] || fail "the launcher's keywords lack $keyword"
done
[[ ";$(entry 'Keywords\[ru\]')" == *";крестики-нолики;"* ]] ||
  fail "the launcher's Russian keywords lack крестики-нолики"

# Any warning counts as a failure: the validators' exit codes let hints pass.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
# appstreamcli, strict: every note fails, but for two that say only what the
# game does not have yet or what an older validator does not know yet: a
# homepage, which AppStream 1.0 (Debian 13) asks for, while the address is
# the placeholder; and the `developer` block, 1.0's in place of the
# deprecated `developer_name`, which 0.16 (Debian 12) does not know.
appstream_report() {
  local report status=0
  report=$(appstreamcli "$@" --no-net --explain 2>&1) || status=$?
  [ "$status" -eq 0 ] && return 0
  local notes
  notes=$(grep -E '^ *[EWI]: ' <<<"$report" || true)
  [ "$website_is_placeholder" = ON ] &&
    notes=$(grep -Ev '^ *W: [^ ]* url-homepage-missing$' <<<"$notes" || true)
  [[ "$(appstreamcli --version)" == *" 0."* ]] &&
    notes=$(grep -Ev '^ *I: [^ ]* unknown-tag developer$' <<<"$notes" || true)
  [ -z "$notes" ] || fail "appstreamcli $1: $report"
}
appstream_report validate --strict "$metainfo"
# The tree as a whole: the metainfo file's launchable is the launcher beside it.
appstream_report validate-tree "$root"
# The man page, compressed as Debian wants it.
gzip -t "$root/usr/share/man/man6/$program.6.gz" 2>/dev/null || fail "no man page $program.6.gz"
# The uninstall the README gives: nothing stays but the prefix's games,
# libexec, share and share/man.
bash "$here/../../scripts/uninstall.sh" "$build_dir" >/dev/null || fail "scripts/uninstall.sh failed"
left=$(cd "$root/usr" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./games ./libexec ./share ./share/man " ] || fail "after scripts/uninstall.sh there stay: $left"
echo "validate-install: the installed files are valid, and the uninstall removes them"
