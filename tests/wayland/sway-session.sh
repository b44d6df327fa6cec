#!/usr/bin/env bash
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
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime HOME=$runtime
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution $output" >"$runtime/config"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
pids+=($!)
# Ready when its Wayland and IPC sockets are there (the watchdog ends a wait
# that never is).
until [ -S "$runtime/wayland-1" ] && compgen -G "$runtime/sway-ipc.*.sock" >/dev/null; do
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "sway-session: sway did not start:" >&2
    cat "$runtime/sway.log" >&2 || true
    exit 1
  fi
  sleep 0.05
done
export WAYLAND_DISPLAY=wayland-1
SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
export SWAYSOCK

# The accessibility bus, started as a desktop session starts it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
status=0
VKN_ATSPI_DISPLAY=wayland "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" || status=$?
if [ $status -ne 0 ]; then
  echo "sway-session: sway's log:" >&2
  tail -n 30 "$runtime/sway.log" >&2 || true
fi
exit $status
