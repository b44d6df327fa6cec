#!/usr/bin/env bash
# The Windows program as a screen reader on Windows reads it: through UI
# Automation, with a small client of its own (uia_client.exe), in the
# current Wine session. The game is started with Qt's Windows platform and
# played by mouse clicks at the places UI Automation gives for the cells; in
# between, the client reads:
# - the main window: the board as a table of nine cells named by their
#   number and content ("клетка 1: пусто"), laid out three by three within
#   it, and the other controls by their names;
# - each move in its cell's name as it is made ("клетка 1: X");
# - the round's message in a window of its own, with its text and button;
# - the records window, after the round: the table's column headers and
#   each player's row, number, name, wins, losses and draws.
# Wine's UI Automation gives names, control types and places, not the
# patterns (value, toggle, invoke, grid): those are left out here.
#
# Usage: uia-test.sh PROGRAM WINE_RUN UIA_CLIENT
#   PROGRAM the game; WINE_RUN the build's launcher; UIA_CLIENT the client.
set -euo pipefail

program=$1
launcher=$2
client=$3
name=$(basename "$program")

fail() {
  echo "UI Automation test: $*" >&2
  if [ -s "${read:-}" ]; then
    echo "--- what the client read last:" >&2
    cat "$read" >&2
  fi
  exit 1
}
[ -n "${VKN_WINE_SESSION:-}" ] || exec "$(dirname "$0")/wine-session.sh" "$0" "$@"
for tool in xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vkn-uia.XXXXXX")
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# The records' folder has a Cyrillic name, as a user's may.
folder=$work/Игры
mkdir "$folder"
read=$work/read.txt

(cd "$folder" && exec "$launcher" "$program") >"$work/game.log" 2>&1 &
game_pid=$!

# Reads every window of the game, until CONDITION (a command run on what was
# read) holds, for a minute at most.
read_until() {
  local what=$1 started=$SECONDS
  shift
  while :; do
    if "$launcher" "$client" "$name" 5 >"$read" 2>"$work/client.log" && "$@"; then
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
    ((SECONDS - started < 60)) || fail "$what: not read within a minute ($(cat "$work/client.log"))"
    sleep 0.2
  done
}
# Whether an element "TYPE \"NAME\"" was read, at any depth.
has() { sed -e 's/ rect=[^ ]*//' -e 's/^[0-9]* //' "$read" | grep -qxF -- "$1"; }
has_not() { ! grep -qF -- "$1" "$read"; }
# The place UI Automation gives for an element "TYPE \"NAME\"", as X Y W H.
place_of() {
  local line
  line=$(grep -F -- "$1 rect=" "$read" | sed -n 1p)
  [ -n "$line" ] || fail "no $1 read"
  sed 's/.* rect=\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/' <<<"$line"
}
# Clicks the middle of an element: under Wine the program's windows are X
# windows, at the places Windows would give them.
click() {
  local left top width height
  read -r left top width height < <(place_of "$1")
  xdotool mousemove --sync $((left + width / 2)) $((top + height / 2)) click 1
}
cell() { echo "dataitem \"клетка $1: $2\""; }

# --- The main window -------------------------------------------------------------
read_until "the board's ninth cell" has "$(cell 9 пусто)"
for element in 'window "ВельмоКрестикиНолики"' 'table "игровое поле"' 'edit "счёт"' \
  'edit "Игрок 1"' 'edit "Игрок 2"' 'text "Игрок 1"' 'text "Игрок 2"' \
  'button "таблица рекордов"' 'menuitem "Программа"' 'menuitem "Настройки"' \
  'menuitem "Справка"'; do
  grep -qF -- " $element " "$read" || fail "no $element read"
done
# The cells, in order, each a third of the board wide and high, within it.
read -r board_left board_top board_width board_height < <(place_of 'table "игровое поле"')
[ "$(grep -c ' dataitem "клетка [1-9]: пусто"' "$read")" = 9 ] || fail "not nine empty cells"
[ "$(grep -o 'клетка [1-9]' "$read" | tr -d -c '1-9\n' | tr -d '\n')" = 123456789 ] ||
  fail "the cells are not read in order"
for n in 1 2 3 4 5 6 7 8 9; do
  read -r left top width height < <(place_of "$(cell $n пусто)")
  column=$(((n - 1) % 3)) row=$(((n - 1) / 3))
  expected_left=$((board_left + column * board_width / 3))
  expected_top=$((board_top + row * board_height / 3))
  ((left >= expected_left - 2 && left <= expected_left + 2 && top >= expected_top - 2 &&
    top <= expected_top + 2 && width >= board_width / 3 - 3 && width <= board_width / 3 &&
    height >= board_height / 3 - 3 && height <= board_height / 3)) ||
    fail "cell $n is read at $left,$top ${width}x$height, not in its third of the board" \
      "($board_left,$board_top ${board_width}x$board_height)"
done
echo "UI Automation test: the board's nine cells, in order and in place, and the controls read"

# --- A friend round, X winning the top row ---------------------------------------
mark=X
for n in 1 4 2 5 3; do
  click "$(cell $n пусто)"
  read_until "cell $n after its click" has "$(cell $n $mark)"
  [ $mark = X ] && mark=0 || mark=X
done
echo "UI Automation test: each move read in its cell as it was made"

# --- The message -----------------------------------------------------------------
read_until "the round's message" has 'text "Ура победил Игрок 1"'
has 'button "OK"' || fail "the message has no OK button"
# It is a window of its own, beside the main window.
[ "$(grep -c '^0 window "ВельмоКрестикиНолики"' "$read")" = 2 ] || fail "the message is not a window"
xdotool key Return
read_until "the board after the message" has "$(cell 3 пусто)"
has_not "Ура победил" || fail "the message stayed"
echo "UI Automation test: the message read, and closed with Enter"

# --- The records window ----------------------------------------------------------
click 'button "таблица рекордов"'
read_until "the records window" has 'window "Таблица рекордов"'
has 'table "таблица рекордов"' || fail "the records window has no table"
# The table's own elements, one level below it.
rows=$(sed -n '/^0 window "Таблица рекордов"/,/^0 window "[^Т]/p' "$read" |
  awk '/ table "таблица рекордов"/ { depth = $1 + 1; next } depth && $1 == depth' |
  sed -n 's/^[0-9]* \([a-z]*\) "\(.*\)" rect=.*/\1 \2/p')
expected='header номер
header Имя
header Победы
header Проигрыши
header Ничьи
header 1
dataitem Игрок 1
dataitem 1
dataitem 0
dataitem 0
header 2
dataitem Игрок 2
dataitem 0
dataitem 1
dataitem 0'
[ "$rows" = "$expected" ] || fail "the records table reads
$rows
instead of
$expected"
echo "UI Automation test: the records table read, header and rows"
