#!/usr/bin/env bash
# The menu entry as a desktop starts it: installed into a scratch folder,
# with a stand-in for the game that notes the folder it was started in, the
# launcher is started by one of the desktops' own launchers:
#   gio        gio launch FILE        (GLib: GNOME and the desktops on GLib)
#   gtk-launch gtk-launch ID          (GTK, on an X server of its own)
#   dex        dex FILE               (i3 and other window managers)
# Each must run the launcher's command, which makes the user's data folder
# and starts the game there. A tool that is not installed skips the test
# (exit 77), with the package that brings it.
#
# Usage: launcher-test.sh BUILD_DIR APP_ID PROGRAM TOOL
set -euo pipefail

build_dir=$1
app_id=$2
program=$3
tool=$4
skipped=77

fail() {
  echo "launcher test ($tool): $*" >&2
  exit 1
}

case "$tool" in
  gio) needs=(gio) package=libglib2.0-bin ;;
  gtk-launch) needs=(gtk-launch xvfb-run) package="libgtk-3-bin and xvfb" ;;
  dex) needs=(dex) package=dex ;;
  *) fail "unknown tool" ;;
esac
for command in "${needs[@]}"; do
  if ! command -v "$command" >/dev/null; then
    echo "launcher test ($tool): SKIPPED: $command is not installed (package $package;" \
      "scripts/install-deps.sh test installs it)"
    exit $skipped
  fi
done

. "$(dirname "$0")/scratch-install.sh"
desktop=$root/usr/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no launcher $app_id.desktop"

# The stand-in, where the launcher's command expects the game: its last
# word (validate-install.sh checks the command itself).
game=$(sed -n 's/^Exec=.* //p' "$desktop")
[ "${game#"$root"/usr/}" != "$game" ] && [ "$(basename "$game")" = "$program" ] &&
  [ -x "$game" ] || fail "the launcher's command does not end with the installed $program: $game"
printf '#!/bin/sh\npwd -P >"%s/started-in.new" && mv "%s/started-in.new" "%s/started-in"\n' \
  "$root" "$root" "$root" >"$game"

home=$root/home
mkdir -p "$home"
# Nothing of this machine's session: a home of its own, no session bus (so
# that nothing starts one), and the launcher found only in the scratch
# folder.
run_env=(env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data home"
  XDG_DATA_DIRS="$root/usr/share" XDG_CONFIG_HOME="$home/config"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" LANG=C.UTF-8)
case "$tool" in
  gio) "${run_env[@]}" gio launch "$desktop" >"$root/tool.log" 2>&1 ;;
  gtk-launch)
    "${run_env[@]}" xvfb-run -a -s "-nolisten tcp" \
      sh -c "gtk-launch '$app_id' && while [ ! -f '$root/started-in' ]; do sleep 0.1; done" \
      >"$root/tool.log" 2>&1
    ;;
  dex) "${run_env[@]}" dex "$desktop" >"$root/tool.log" 2>&1 ;;
esac || { cat "$root/tool.log" >&2; fail "$tool failed"; }

# The tools start the command and return: wait for the stand-in to have run
# (CTest's timeout guards a launcher that never starts it).
while [ ! -f "$root/started-in" ]; do
  sleep 0.1
done
wanted="$home/data home/$program"
[ -d "$wanted" ] || fail "the launcher did not make $wanted"
got=$(cat "$root/started-in")
[ "$got" = "$(cd "$wanted" && pwd -P)" ] || fail "the game was started in $got, not in $wanted"
echo "launcher test ($tool): the launcher made $wanted and started the game there"
