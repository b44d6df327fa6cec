#!/bin/sh
# Compares the frames of this build with those of an earlier revision, pixel
# for pixel: the window at start and at a won round's pause, the menus, every
# picture and its icons at each size (bench_startup_frames), offscreen at
# scale 1 and 2 and, when Xvfb is installed, on an X server at scale 1 and 2.
#
#   bench/startup/compare-frames.sh BUILD REVISION
#
# BUILD is a build of this tree with bench_startup_frames built. The earlier
# revision is taken with git archive into BUILD/frames-before, with this
# folder's frame program put in, and built there (its tests left out); its
# build folder stays for the next run of the same revision. Exit status 1 when any frame differs.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: compare-frames.sh BUILD REVISION}" && pwd)
revision=${2:?usage: compare-frames.sh BUILD REVISION}
after_program=$build/bench/startup/bench_startup_frames
[ -x "$after_program" ] || {
  echo "build bench_startup_frames in $build first" >&2
  exit 2
}

before=$build/frames-before
commit=$(git -C "$source_dir" rev-parse --verify "$revision^{commit}")
if [ "$(cat "$before/revision" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$before"
  mkdir -p "$before/src"
  git -C "$source_dir" archive "$commit" | tar -x -C "$before/src"
  echo "$commit" >"$before/revision"
fi
for file in "$here"/*; do
  target=$before/src/bench/startup/$(basename "$file")
  cmp -s "$file" "$target" || cp "$file" "$target"
done
launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake -S "$before/src" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE="${type:-RelWithDebInfo}" \
  -DVKN_BUILD_TESTS=OFF $launcher >/dev/null
cmake --build "$before/build" --target bench_startup_frames -j2 >/dev/null
before_program=$before/build/bench/startup/bench_startup_frames

frames=$(mktemp -d)
xvfb=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$frames"
}
trap cleanup EXIT INT TERM

status=0
# run NAME: writes both builds' frames under the current environment and
# compares them.
run() {
  echo "$1:"
  (cd "$frames" && "$before_program" "$frames/$1-before" >/dev/null 2>&1) || {
    echo "  the earlier build wrote no frames"
    status=1
    return
  }
  (cd "$frames" && "$after_program" "$frames/$1-after" >/dev/null 2>&1) || {
    echo "  this build wrote no frames"
    status=1
    return
  }
  if result=$("$after_program" --compare "$frames/$1-before" "$frames/$1-after" 2>/dev/null); then
    echo "$result" | sed 's/^/  /'
  else
    echo "$result" | sed 's/^/  /'
    status=1
  fi
}

screen="offscreen:configfile=$here/large-screen.json"
QT_QPA_PLATFORM=$screen QT_SCALE_FACTOR=1 run offscreen
QT_QPA_PLATFORM=$screen QT_SCALE_FACTOR=2 run offscreen-scale-2
if command -v Xvfb >/dev/null 2>&1; then
  exec 3>"$frames/display"
  Xvfb -displayfd 3 -screen 0 2400x2000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$frames/display" ] && break
    sleep 0.1
  done
  display=:$(cat "$frames/display")
  DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 run xcb
  DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 run xcb-scale-2
else
  echo "Xvfb is not installed: no frames on X"
fi
exit $status
