#!/usr/bin/env bash
# Runs the AT-SPI client ($1, a Python script) against the game ($2) in a
# world of its own: a private D-Bus session, the accessibility bus, and a
# private X server. Nothing of the machine's own session is used or changed.
# A client that is no Python script is run as it is, with its arguments.
#   atspi-session.sh CLIENT.py PROGRAM
#   atspi-session.sh PROGRAM ARGUMENTS...
set -euo pipefail
if [ -z "${VKN_ATSPI_INNER:-}" ]; then
  export VKN_ATSPI_INNER=1
  # The watchdog: whatever hangs, the whole session ends. Its X server
  # numbers start apart from those of the other window tests (xvfb-run -a
  # can hand two tests started together the same one). The server does not
  # reset when its last client leaves: the bus launcher comes and goes
  # before the game connects, and a game connecting during that reset is
  # refused.
  exec timeout -k 10 170 dbus-run-session -- \
    xvfb-run -a -n 260 -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
client=$1
program=${2:-}
unset VKN_ATSPI_INNER
# The accessibility bus, started as a desktop session starts it; it starts
# the registry that clients list applications with.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
case $client in
  *.py) "${VKN_PYTHON3:-/usr/bin/python3}" "$client" "$program" ;;
  *) "$@" ;;
esac
