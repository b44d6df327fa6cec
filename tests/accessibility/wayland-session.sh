#!/usr/bin/env bash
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
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# The compositor draws with pixman only when headless, and must never go
# idle (it stops drawing then).
weston --backend=headless-backend.so --use-pixman --idle-time=0 --socket=vkn-wayland \
  --width=1280 --height=1024 --log="$runtime/weston.log" &
pids+=($!)
# Ready when its socket is there (the watchdog ends a wait that never is).
until [ -S "$runtime/vkn-wayland" ]; do
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "wayland-session: weston did not start:" >&2
    cat "$runtime/weston.log" >&2 || true
    exit 1
  fi
  sleep 0.05
done
export WAYLAND_DISPLAY=vkn-wayland

# The accessibility bus, started as a desktop session starts it; it starts
# the registry that clients list applications with.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
status=0
VKN_ATSPI_DISPLAY=wayland "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" || status=$?
if [ $status -ne 0 ]; then
  echo "wayland-session: weston's log:" >&2
  cat "$runtime/weston.log" >&2 || true
fi
exit $status
