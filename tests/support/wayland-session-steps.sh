# The steps the Wayland session scripts share (tests/accessibility/
# wayland-session.sh, tests/wayland/sway-session.sh and kwin-session.sh),
# sourced inside their private D-Bus session: a private runtime folder for
# the compositor's sockets, the processes started there, ended with it, the
# wait for the compositor, and the client run on the accessibility bus.
# shellcheck shell=bash

# A runtime folder of the session's own as XDG_RUNTIME_DIR (and HOME, with
# "home"); it goes, and every process in `pids` ends, as the script ends.
start_runtime() {
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime
  if [ "${1:-}" = home ]; then
    export HOME=$runtime
  fi
  pids=()
  trap end_runtime EXIT
}

# shellcheck disable=SC2317  # called by the trap
end_runtime() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}

# Waits until CONDITION (a command and its arguments) holds, while the
# compositor, the first process started, runs. Should it end first, prints
# WHAT and the compositor's log (what the command LOG prints) and exits with
# STATUS. The session's watchdog ends a wait that never ends.
#   wait_for_compositor STATUS WHAT LOG CONDITION...
wait_for_compositor() {
  local status=$1 what=$2 log=$3
  shift 3
  until "$@"; do
    if ! kill -0 "${pids[0]}" 2>/dev/null; then
      echo "$what" >&2
      "$log" >&2 || true
      exit "$status"
    fi
    sleep 0.05
  done
}

# The accessibility bus, started as a desktop session starts it (it starts
# the registry that clients list applications with), then the client
# against the game on the Wayland display; where the client fails, NAME's
# log (what the command LOG prints) follows its own. Exits with the
# client's status.
#   run_client NAME LOG CLIENT PROGRAM
run_client() {
  local name=$1 log=$2 client=$3 program=$4
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  pids+=($!)
  local status=0
  VKN_ATSPI_DISPLAY=wayland "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" || status=$?
  if [ $status -ne 0 ]; then
    echo "$name's log:" >&2
    "$log" >&2 || true
  fi
  exit $status
}
