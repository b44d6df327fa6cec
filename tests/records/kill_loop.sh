#!/bin/bash
# By hand, not in CI: kills the game (SIGKILL) at random moments while it
# books round after round into a records file of 100,000 records reached
# from two folders (hard links a/records.dat and b/records.dat), which it
# writes where it lies; the killed copies take turns at the two folders, and
# after each kill the game starts again in the other folder (finishing
# whatever the killed copy left) and the file is checked: player 1's wins
# and player 2's losses must move together, both names must show the same
# bytes, and no journal may be left, with the file or beside it.
#   tests/records/kill_loop.sh build/tests/records/records_player [kills]
set -u
player=$1
kills=${2:-100}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/a" "$dir/b"
# The tests' records, written out afresh (tests/support/records_format.py).
export PYTHONPATH
PYTHONPATH="$(cd "$(dirname "$0")/../support" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
python3 - "$dir/a/records.dat" <<'PY'
import sys
from records_format import record
with open(sys.argv[1], "wb") as out:
    out.write(record("Игрок 1", 0, 0, 0) + record("Другой", 1, 1, 1) * 99998 + record("Игрок 2", 0, 0, 0))
PY
ln "$dir/a/records.dat" "$dir/b/records.dat"
half=0 journals=0 malformed=0 behind=0 state= wins=0 losses=0
folders=(a b)
for kill in $(seq "$kills"); do
  killed=${folders[$((kill % 2))]} next=${folders[$(((kill + 1) % 2))]}
  QT_QPA_PLATFORM=offscreen "$player" "$dir/$killed" rounds >/dev/null 2>&1 &
  pid=$!
  sleep "$(python3 -c 'import random; print(0.3 + random.random())')"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  journal=$(python3 - "$dir/a/records.dat" <<'PY'
import os, sys
try:
    os.getxattr(sys.argv[1], "user.velmokrestikinoliki.journal")
    print(1)
except OSError:
    print(1 if os.path.exists(sys.argv[1] + ".journal") else 0)
PY
)
  journals=$((journals + journal))
  QT_QPA_PLATFORM=offscreen "$player" "$dir/$next" startup >/dev/null 2>&1
  state=$(python3 - "$dir" <<'PY'
import os, sys
from records_format import RECORD_SIZE, records
d = sys.argv[1]
a = open(d + "/a/records.dat", "rb").read()
b = open(d + "/b/records.dat", "rb").read()
def journal_left(path):
    try:
        os.getxattr(path, "user.velmokrestikinoliki.journal")
        return True
    except OSError:
        return os.path.exists(path + ".journal")
whole = (a == b and len(a) == 100000 * RECORD_SIZE and not journal_left(d + "/a/records.dat")
         and sorted(os.listdir(d + "/a")) == ["records.dat"]
         and sorted(os.listdir(d + "/b")) == ["records.dat"])
rows = records(a)
wins = rows[0][1]  # player 1's
losses = rows[-1][2]  # player 2's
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
