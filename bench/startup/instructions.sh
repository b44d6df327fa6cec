#!/bin/sh
# Counts the instructions the game's window and a bare Qt main window with a
# menu bar take from the process start to their first painted frame, under
# valgrind's callgrind, and prints the game's ratio to the bare window.
#
#   bench/startup/instructions.sh BUILD/bench/startup
#
# The platform is QT_QPA_PLATFORM's, else xcb when DISPLAY is set, else
# offscreen, as bench_startup takes it. The count ends where the programs
# call vkn_bench_first_frame() (FirstFrame.h), so the program's end is not
# counted; a process the program starts (D-Bus's autolaunch under X, for one)
# is not counted either. Exit status 3: valgrind is not installed.
set -eu

dir=${1:?usage: instructions.sh BUILD/bench/startup}
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed: no instruction counts" >&2
  exit 3
fi
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if [ -n "${DISPLAY:-}" ]; then QT_QPA_PLATFORM=xcb; else QT_QPA_PLATFORM=offscreen; fi
fi
export QT_QPA_PLATFORM

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# count NAME: the instructions of bench_startup_NAME up to its first frame.
count() {
  if ! valgrind --tool=callgrind --dump-before=vkn_bench_first_frame \
      --callgrind-out-file="$work/$1.%p" "$dir/bench_startup_$1" >"$work/$1.out" \
      2>"$work/$1.log"; then
    echo "bench_startup_$1 failed under callgrind:" >&2
    tail -n 20 "$work/$1.log" >&2
    return 1
  fi
  # The dump taken at the first frame is the one part 1 file.
  set -- "$work/$1".*.1
  if [ ! -f "$1" ]; then
    echo "no count at the first frame (is vkn_bench_first_frame called?)" >&2
    return 1
  fi
  sed -n 's/^summary: *//p; s/^totals: *//p' "$1" | head -n 1
}

game=$(count game)
bare=$(count bare)
awk -v game="$game" -v bare="$bare" -v platform="$QT_QPA_PLATFORM" 'BEGIN {
  printf "instructions to first frame, under callgrind (platform %s)\n", platform
  printf "  game window   %12d\n", game
  printf "  bare window   %12d\n", bare
  printf "  ratio instructions %6.3f   (target <= 1.22)\n", game / bare
}'
