#!/usr/bin/env bash
# Runs the client ($1, a Python script) against the game ($2) under KWin's
# Wayland session, which draws the title bars itself, headless on a virtual
# output (WIDTHxHEIGHT), in a world of its own: a private D-Bus session, the
# accessibility bus, and KWin with its socket in a private runtime folder; no
# X server. kwin_wayland carries a file capability that a process in a
# namespace cannot take up: a copy of it, which has none, runs. Exit status
# 77 (a skip, with its reason) where KWin is not installed or cannot start.
#   kwin-session.sh CLIENT.py PROGRAM [WIDTHxHEIGHT]
set -euo pipefail
if [ -z "${VKN_KWIN_INNER:-}" ]; then
  kwin=$(command -v kwin_wayland) || {
    echo "SKIP: KWin is not installed (scripts/install-deps.sh test installs kwin-wayland)"
    exit 77
  }
  export VKN_KWIN_INNER=$kwin
  # The watchdog: whatever hangs, the whole session ends.
  exec timeout -k 10 170 dbus-run-session -- "$0" "$@"
fi
client=$1
program=$2
output=${3:-1920x1080}
kwin=$VKN_KWIN_INNER
unset VKN_KWIN_INNER DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime HOME=$runtime
pids=()
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# The copy's name must still end in kwin_wayland.
mkdir "$runtime/bin"
cp "$kwin" "$runtime/bin/kwin_wayland"
# Its scripts' print() goes to its log, where the client reads what KWin
# knows of the windows.
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES="kwin_scripting=true" \
  "$runtime/bin/kwin_wayland" --virtual --socket vkn-kwin --width "${output%x*}" \
  --height "${output#*x}" >"$runtime/kwin.log" 2>&1 &
pids+=($!)
until [ -S "$runtime/vkn-kwin" ]; do
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "SKIP: KWin did not start here:"
    tail -n 20 "$runtime/kwin.log"
    exit 77
  fi
  sleep 0.05
done
export WAYLAND_DISPLAY=vkn-kwin VKN_KWIN_LOG=$runtime/kwin.log VKN_KWIN_OUTPUT=$output
VKN_KWIN_VERSION=$("$runtime/bin/kwin_wayland" --version 2>/dev/null | sed -n 's/^kwin[^ ]* \([0-9.]*\).*/\1/p')
export VKN_KWIN_VERSION

# The accessibility bus, started as a desktop session starts it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
status=0
VKN_ATSPI_DISPLAY=wayland "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" || status=$?
if [ $status -ne 0 ]; then
  echo "kwin-session: KWin's log:" >&2
  grep -v '^js: ' "$runtime/kwin.log" | tail -n 30 >&2 || true
fi
exit $status
