#!/usr/bin/env bash
# Runs a command in a Wine session of its own: a private X server (Wine needs
# a display even for Qt's offscreen platform, and the game's windows show
# there) and a fresh Wine prefix in a temporary folder; both are gone when the
# command ends. Inside a session already (VKN_WINE_SESSION is set), it just
# runs the command, so that a whole CTest run shares one prefix.
#
# Usage: wine-session.sh COMMAND [ARG...]     exits with COMMAND's exit code
set -euo pipefail

# A Wine program started without a standard input can fail ("wine client
# error:0"); where the caller closed it, the programs get /dev/null.
(exec 3<&0) 2>/dev/null || exec </dev/null

if [ -n "${VKN_WINE_SESSION:-}" ]; then
  exec "$@"
fi

fail() {
  echo "wine-session: $*" >&2
  exit 1
}
[ $# -gt 0 ] || fail "usage: wine-session.sh COMMAND [ARG...]"
for tool in wine wineboot wineserver Xvfb; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

session=$(mktemp -d "${TMPDIR:-/tmp}/vkn-wine.XXXXXX")
xvfb_pid=
cleanup() {
  # The prefix's server and every program still running in it end here.
  if [ -d "$session/prefix" ]; then
    WINEPREFIX=$session/prefix wineserver -k 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Whatever Wine, Xvfb or Mesa would keep in the home folder (menu entries
# for the shortcuts an installer makes, icons, caches) goes into the session.
export XDG_DATA_HOME=$session/data XDG_CONFIG_HOME=$session/config XDG_CACHE_HOME=$session/cache

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$session/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$session/display" \
  >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 60 display <"$session/display" || true
[ -n "$display" ] || { cat "$session/xvfb.log" >&2; fail "Xvfb did not start"; }

export DISPLAY=:$display
unset XAUTHORITY
export WINEPREFIX=$session/prefix
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and they would be offered for
# download. No desktop menu entries made for Windows shortcuts either.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Unix file names are UTF-8 (the records folder has a Cyrillic name).
export LC_ALL=C.UTF-8
# Wine hands the WINEQT_ variables to programs as QT_ ones: Qt's messages go to
# stderr (else to the Windows debug channel), and Qt's offscreen platform
# reads its fonts from one folder. Wine has no Verdana, the game's font;
# the folder holds only the faces Debian gives for it, DejaVu Sans, for Qt
# to fall back to (from a fuller folder it could take any face).
export WINEQT_FORCE_STDERR_LOGGING=1
mkdir "$session/fonts"
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  [ -f "/usr/share/fonts/truetype/dejavu/$face" ] || fail "$face is missing; run scripts/install-deps.sh"
  ln -s "/usr/share/fonts/truetype/dejavu/$face" "$session/fonts/$face"
done
export WINEQT_QPA_FONTDIR="Z:${session//\//\\}\\fonts"
export VKN_WINE_SESSION=$session

wineboot --init >"$session/wineboot.log" 2>&1 || { cat "$session/wineboot.log" >&2; fail "wineboot failed"; }
# Windows has Verdana, the game's font; a fresh prefix has not, and Wine's
# stand-in draws no text at some sizes. DejaVu Sans is the face Debian's
# fontconfig gives for Verdana too.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Verdana /d 'DejaVu Sans' /f \
  >>"$session/wineboot.log" 2>&1 || { cat "$session/wineboot.log" >&2; fail "wine reg failed"; }
wineserver -w
# The Wine server and Wine's own services stay up between programs (else
# each start waits for them to start anew: seconds instead of a fraction of
# one). They are started here, holding none of the command's files or pipes.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
# The desktop process too, which the first program with a window would start
# otherwise, handing it its output: a CTest run would wait for that to close.
wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &

status=0
"$@" || status=$?
exit "$status"
