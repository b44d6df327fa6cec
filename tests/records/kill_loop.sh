#!/bin/bash
# By hand, not in CI: kills the game (SIGKILL) at random moments while it
# books round after round into a hard-linked records file of 100,000 records,
# which it writes where the file lies; after each kill the game starts again
# (finishing whatever the killed copy left) and the file is checked: player
# 1's wins and player 2's losses must move together, both names must show
# the same bytes, and no journal may be left.
#   tests/records/kill_loop.sh build/tests/records/records_player [kills]
set -u
player=$1
kills=${2:-100}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir/records.dat" <<'PY'
import struct, sys
def record(name, wins, losses, draws):
    raw = name.encode()
    return bytes([len(raw)]) + raw.ljust(30, b"\0") + b"\0" + struct.pack("<iii", wins, losses, draws)
with open(sys.argv[1], "wb") as out:
    out.write(record("Игрок 1", 0, 0, 0) + record("Другой", 1, 1, 1) * 99998 + record("Игрок 2", 0, 0, 0))
PY
ln "$dir/records.dat" "$dir/second.dat"
half=0 journals=0 malformed=0 behind=0 state=
for _ in $(seq "$kills"); do
  QT_QPA_PLATFORM=offscreen "$player" "$dir" rounds >/dev/null 2>&1 &
  pid=$!
  sleep "$(python3 -c 'import random; print(0.3 + random.random())')"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  [ -e "$dir/records.dat.journal" ] && journals=$((journals + 1))
  QT_QPA_PLATFORM=offscreen "$player" "$dir" startup >/dev/null 2>&1
  state=$(python3 - "$dir" <<'PY'
import os, struct, sys
d = sys.argv[1]
a = open(d + "/records.dat", "rb").read()
b = open(d + "/second.dat", "rb").read()
whole = a == b and len(a) == 100000 * 44 and not os.path.exists(d + "/records.dat.journal")
wins = struct.unpack("<i", a[32:36])[0]
losses = struct.unpack("<i", a[-8:-4])[0]
print("ok" if whole else "malformed", wins, losses)
PY
)
  read -r verdict wins losses <<<"$state"
  [ "$verdict" = ok ] || malformed=$((malformed + 1))
  # A half round moves one counter and not the other.
  [ $((wins - losses)) -ne "$behind" ] && half=$((half + 1))
  behind=$((wins - losses))
done
echo "kills $kills, journals left by a kill $journals, half rounds $half, malformed $malformed," \
  "player 1 wins $wins, player 2 losses $losses"
[ "$half" -eq 0 ] && [ "$malformed" -eq 0 ]
