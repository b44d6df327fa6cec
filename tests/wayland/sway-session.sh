#!/usr/bin/env bash
# shellcheck disable=SC2317  # the log functions are called by the shared steps
# Runs the client ($1, a Python script) against the game ($2) under sway, a
# Wayland compositor that tiles windows and draws their title bars itself,
# headless, in a world of its own: a private D-Bus session, the
# accessibility bus, and sway with its sockets in a private runtime folder;
# no X server. sway refuses to run as root: as root, the whole session runs
# as nobody. Exit status 77 (a skip) where sway is not installed.
#   sway-session.sh CLIENT.py PROGRAM [WIDTHxHEIGHT]
set -euo pipefail
if [ -z "${VKN_SWAY_INNER:-}" ]; then
  if ! command -v sway >/dev/null || ! command -v swaymsg >/dev/null; then
    echo "SKIP: sway is not installed (scripts/install-deps.sh test installs it)"
    exit 77
  fi
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! "${as_user[@]}" test -x "$2"; then
      echo "SKIP: nobody cannot run $2 (its folders are closed to others)"
      exit 77
    fi
  fi
  export VKN_SWAY_INNER=1
  # The watchdog: whatever hangs, the whole session ends.
  exec timeout -k 10 170 "${as_user[@]}" env HOME=/tmp dbus-run-session -- "$0" "$@"
fi
client=$1
program=$2
output=${3:-1280x1024}
unset VKN_SWAY_INNER DISPLAY WAYLAND_DISPLAY SWAYSOCK
# shellcheck source-path=SCRIPTDIR source=../support/wayland-session-steps.sh
. "$(dirname "$0")/../support/wayland-session-steps.sh"
start_runtime home

printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution $output" >"$runtime/config"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
pids+=($!)
# Ready when its Wayland and IPC sockets are there.
sway_ready() {
  [ -S "$runtime/wayland-1" ] && compgen -G "$runtime/sway-ipc.*.sock" >/dev/null
}
sway_log() { cat "$runtime/sway.log"; }
wait_for_compositor 1 "sway-session: sway did not start:" sway_log sway_ready
export WAYLAND_DISPLAY=wayland-1
SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
export SWAYSOCK

sway_log_end() { tail -n 30 "$runtime/sway.log"; }
run_client "sway-session: sway" sway_log_end "$client" "$program"
