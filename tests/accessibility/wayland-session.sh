#!/usr/bin/env bash
# shellcheck disable=SC2317  # the log functions are called by the shared steps
# Runs the AT-SPI client ($1, a Python script) against the game ($2) under
# Wayland, in a world of its own: a private D-Bus session, the accessibility
# bus, and weston, headless, with its socket in a private runtime folder; no
# X server at all. The client starts the game with QT_QPA_PLATFORM=wayland
# (VKN_ATSPI_DISPLAY=wayland). Nothing of the machine's own session is used
# or changed.
#   wayland-session.sh CLIENT.py PROGRAM
set -euo pipefail
if [ -z "${VKN_WAYLAND_INNER:-}" ]; then
  export VKN_WAYLAND_INNER=1
  # The watchdog: whatever hangs, the whole session ends.
  exec timeout -k 10 170 dbus-run-session -- "$0" "$@"
fi
client=$1
program=$2
unset VKN_WAYLAND_INNER DISPLAY WAYLAND_DISPLAY
# shellcheck source-path=SCRIPTDIR source=../support/wayland-session-steps.sh
. "$(dirname "$0")/../support/wayland-session-steps.sh"
start_runtime keep-home

# The compositor draws with pixman only when headless, and must never go
# idle (it stops drawing then).
weston --backend=headless-backend.so --use-pixman --idle-time=0 --socket=vkn-wayland \
  --width=1280 --height=1024 --log="$runtime/weston.log" &
pids+=($!)
# Ready when its socket is there.
weston_log() { cat "$runtime/weston.log"; }
wait_for_compositor 1 "wayland-session: weston did not start:" weston_log \
  test -S "$runtime/vkn-wayland"
export WAYLAND_DISPLAY=vkn-wayland

run_client "wayland-session: weston" weston_log "$client" "$program"
