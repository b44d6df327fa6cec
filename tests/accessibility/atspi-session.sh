#!/usr/bin/env bash
# Runs the AT-SPI client ($1, a Python script) against the game ($2) in a
# world of its own: a private D-Bus session, the accessibility bus, and a
# private display server: an X server, or with VKN_ATSPI_DISPLAY=wayland a
# headless Wayland compositor (weston) and no X server at all. Nothing of the
# machine's own session is used or changed.
#   atspi-session.sh CLIENT.py PROGRAM
set -euo pipefail
display=${VKN_ATSPI_DISPLAY:-x11}
if [ -z "${VKN_ATSPI_INNER:-}" ]; then
  export VKN_ATSPI_INNER=1
  # The watchdog: whatever hangs, the whole session ends.
  if [ "$display" = wayland ]; then
    exec timeout -k 10 170 dbus-run-session -- "$0" "$@"
  fi
  # The X server's numbers start apart from those of the other window tests
  # (xvfb-run -a can hand two tests started together the same one). The
  # server does not reset when its last client leaves: the bus launcher
  # comes and goes before the game connects, and a game connecting during
  # that reset is refused.
  exec timeout -k 10 170 dbus-run-session -- \
    xvfb-run -a -n 260 -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
client=$1
program=$2
unset VKN_ATSPI_INNER
pids=()
runtime=
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  if [ -n "$runtime" ]; then
    wait 2>/dev/null || true
    rm -rf "$runtime"
  fi
}
trap cleanup EXIT

if [ "$display" = wayland ]; then
  # The compositor, headless, with its socket in a runtime folder of its
  # own. It draws only with pixman there, and must never go idle.
  unset DISPLAY WAYLAND_DISPLAY
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime
  weston --backend=headless-backend.so --use-pixman --idle-time=0 --socket=vkn-wayland \
    --width=1280 --height=1024 --log="$runtime/weston.log" &
  pids+=($!)
  # Ready when its socket is there (the watchdog ends a wait that never is).
  until [ -S "$runtime/vkn-wayland" ]; do
    if ! kill -0 "${pids[0]}" 2>/dev/null; then
      echo "atspi-session: weston did not start:" >&2
      cat "$runtime/weston.log" >&2 || true
      exit 1
    fi
    sleep 0.05
  done
  export WAYLAND_DISPLAY=vkn-wayland
fi
# The accessibility bus, started as a desktop session starts it; it starts
# the registry that clients list applications with.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
status=0
VKN_ATSPI_DISPLAY=$display "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" || status=$?
if [ $status -ne 0 ] && [ -n "$runtime" ] && [ -s "$runtime/weston.log" ]; then
  echo "atspi-session: weston's log:" >&2
  cat "$runtime/weston.log" >&2
fi
exit $status
