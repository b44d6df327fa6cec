#!/usr/bin/env bash
# The README's Windows screenshots: the Windows build's program under Wine on
# a private X server (no window manager, hence no title bars), a round played
# with xdotool, the screen taken with ImageMagick's import and cut to the
# game's windows. Writes docs/screenshot-windows.png (the winning line and
# the message) and docs/screenshot-windows-menu.png (the settings menu).
#
# Usage: readme-screenshots.sh WINDOWS_BUILD_DIR     (in or out of a Wine session)
set -euo pipefail
build=$(cd "$1" && pwd)
docs=$(cd "$(dirname "$0")/../../docs" && pwd)
if [ -z "${VKN_WINE_SESSION:-}" ]; then
  exec "$(dirname "$0")/wine-session.sh" "$0" "$@"
fi
for tool in xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/Рекорды-XXXXXX")
(cd "$folder" && exec "$build/wine-run.sh" "$build/app/velmokrestikinoliki.exe") >/dev/null 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true; rm -rf "$folder"' EXIT

# The main window: x, y, width, height.
geometry() {
  xwininfo -name ВельмоКрестикиНолики 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
         /Width/ {w=$NF} /Height/ {h=$NF} END {if (w) print x, y, w, h}'
}
for _ in $(seq 1 100); do
  [ -n "$(geometry)" ] && break
  sleep 0.2
done
read -r x y width height < <(geometry)
bar=$((height - 581))  # the client area below the menu bar is 400 x 581
cell() {  # clicks the middle of cell 1..9
  local i=$(($1 - 1))
  xdotool mousemove $((x + 50 + 50 + 100 * (i % 3))) $((y + bar + 20 + 50 + 100 * (i / 3))) click 1
  sleep 0.4
}
point() {  # moves the pointer to x, y and lets a submenu open there
  xdotool mousemove "$1" "$2"
  sleep 1.5
}
shoot() {  # the main window, WIDTH pixels wide, into docs/NAME
  local name=$1 w=${2:-$width}
  sleep 1
  import -window root "$folder/screen.png"
  local fill=()
  if [ "$w" -gt "$width" ]; then
    # The bare screen right of the window (black) painted the blue of a desktop.
    fill=(-fill '#3a6ea5' -draw "color $((w - 1)),$((height - 1)) floodfill")
  fi
  convert "$folder/screen.png" -crop "${w}x${height}+$x+$y" +repage "${fill[@]}" "$docs/$name"
  echo "wrote docs/$name"
}

# "X" takes the top row: the stroke, then the message.
for c in 1 4 2 5 3; do cell "$c"; done
sleep 2.5
shoot screenshot-windows.png
xdotool key Return
sleep 0.5
# Настройки → соперник → вельмотрон: the characters, each menu opened by
# pointing at its item.
point $((x + 390)) $((y + height - 10))
xdotool mousemove $((x + 130)) $((y + bar / 2)) click 1
sleep 1
point $((x + 150)) $((y + bar + 29))
point $((x + 300)) $((y + bar + 48))
point $((x + 430)) $((y + bar + 48))
shoot screenshot-windows-menu.png 530
