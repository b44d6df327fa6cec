#!/usr/bin/env bash
# shellcheck disable=SC2317  # the log functions are called by the shared steps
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
# shellcheck source-path=SCRIPTDIR source=../support/wayland-session-steps.sh
. "$(dirname "$0")/../support/wayland-session-steps.sh"
start_runtime home

# The copy's name must still end in kwin_wayland.
mkdir "$runtime/bin"
cp "$kwin" "$runtime/bin/kwin_wayland"
# Its scripts' print() goes to its log, where the client reads what KWin
# knows of the windows.
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES="kwin_scripting=true" \
  "$runtime/bin/kwin_wayland" --virtual --socket vkn-kwin --width "${output%x*}" \
  --height "${output#*x}" >"$runtime/kwin.log" 2>&1 &
pids+=($!)
kwin_log_end() { tail -n 20 "$runtime/kwin.log"; }
wait_for_compositor 77 "SKIP: KWin did not start here:" kwin_log_end test -S "$runtime/vkn-kwin"
export WAYLAND_DISPLAY=vkn-kwin VKN_KWIN_LOG=$runtime/kwin.log VKN_KWIN_OUTPUT=$output
VKN_KWIN_VERSION=$("$runtime/bin/kwin_wayland" --version 2>/dev/null | sed -n 's/^kwin[^ ]* \([0-9.]*\).*/\1/p')
export VKN_KWIN_VERSION

# Its own lines, not those of the scripts it ran.
kwin_log() { grep -v '^js: ' "$runtime/kwin.log" | tail -n 30; }
run_client "kwin-session: KWin" kwin_log "$client" "$program"
