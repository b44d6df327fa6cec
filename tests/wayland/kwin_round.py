#!/usr/bin/env python3
"""Plays sway_round.py's friends' round under KWin, which places the windows
and draws their title bars itself, and asks KWin (by a script it runs) where
each of the game's windows is at every moment of it: the main window's
frame, title bar included, lies whole on the output and keeps its place and
size; the win message and the records window are the main window's
dialogs, modal where Qt can tell KWin so (Qt 6.8), and lie over it.

Usage: kwin_round.py PROGRAM  (inside kwin-session.sh)."""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "accessibility"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_round  # noqa: E402
from atspi_round import Failure, wait_for  # noqa: E402
import sway_round  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

TITLE = "ВельмоКрестикиНолики"
RECORDS = "Таблица рекордов"

# KWin 5 lists its windows as clientList(), KWin 6 as windowList().
SCRIPT = """
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var seen = [];
for (var i = 0; i < list.length; i++) {
  var w = list[i];
  var f = w.frameGeometry;
  seen.push({caption: w.caption, pid: w.pid, frame: [f.x, f.y, f.width, f.height],
             modal: w.modal, parent: w.transientFor ? w.transientFor.caption : null});
}
print("%s " + JSON.stringify(seen));
"""


class Kwin:
    """KWin's own view of the windows, through scripts it loads over D-Bus."""

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.log = os.environ["VKN_KWIN_LOG"]
        self.count = 0
        self.folder = tempfile.mkdtemp(prefix="vkn-kwin-scripts-")
        wait_for("KWin's scripting on the bus", lambda: self.call(
            "/Scripting", "org.freedesktop.DBus.Peer", "Ping", None) is not None)

    def call(self, path, interface, method, arguments):
        return self.bus.call_sync("org.kde.KWin", path, interface, method, arguments, None,
                                  Gio.DBusCallFlags.NONE, 20000, None)

    def windows(self, pid):
        self.count += 1
        marker = "VKN-%d" % self.count
        path = os.path.join(self.folder, "%s.js" % marker)
        with open(path, "w") as script:
            script.write(SCRIPT % marker)
        number = self.call("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                           GLib.Variant("(ss)", (path, marker))).unpack()[0]
        # Where KWin 6 puts a loaded script, else KWin 5.
        for script_path in ("/Scripting/Script%d" % number, "/%d" % number):
            try:
                self.call(script_path, "org.kde.kwin.Script", "run", None)
                break
            except GLib.Error:
                continue
        else:
            raise Failure("KWin ran no script %d" % number)

        def answer():
            with open(self.log, encoding="utf-8", errors="replace") as log:
                for line in log:
                    if marker + " " in line:
                        return json.loads(line.split(marker + " ", 1)[1])
            return None
        seen = wait_for("KWin's list of windows", answer)
        self.call("/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                  GLib.Variant("(s)", (marker,)))
        return [w for w in seen if w["pid"] == pid]


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and
            inner[1] + inner[3] <= outer[1] + outer[3])


def check(game, output, modal_told):
    kwin = Kwin()
    main_frames = []
    dialogs = {}

    def main_of(windows):
        return next((w for w in windows if w["caption"] == TITLE and w["parent"] is None), None)

    def shown_main():
        main = main_of(kwin.windows(game.pid))
        return main if main is not None and main["frame"][2] > 0 else None

    def shown_dialog(records):
        return next((w for w in kwin.windows(game.pid)
                     if w["parent"] == TITLE and w["frame"][2] > 0 and
                     (w["caption"] == RECORDS) == records), None)

    def checkpoint(_window, moment):
        main = wait_for("the main window in KWin's list", shown_main)
        if not inside(main["frame"], output):
            raise Failure("the main window's frame %r is not whole on the output %r %s" %
                          (main["frame"], output, moment))
        main_frames.append((moment, main["frame"]))
        if moment in ("with the win message up", "with the records window up"):
            # The dialog may still be on its way to KWin's list.
            records = moment == "with the records window up"
            try:
                dialogs[moment] = wait_for("the dialog", lambda: shown_dialog(records))
            except Failure:
                raise Failure("KWin knows no dialog of the main window %s, only %r" %
                              (moment, kwin.windows(game.pid)))

    sway_round.play(game, checkpoint)
    first = main_frames[0][1]
    for moment, frame in main_frames:
        if frame != first:
            raise Failure("the main window went from %r to %r %s" % (first, frame, moment))
    for moment, dialog in dialogs.items():
        if not inside(dialog["frame"], first):
            raise Failure("%r at %r is not over the main window at %r" %
                          (dialog["caption"], dialog["frame"], first))
        if modal_told and not dialog["modal"]:
            raise Failure("KWin does not know %r as modal" % dialog["caption"])
    print("KWin: main window's frame %r throughout; over it: %s" % (first, ", ".join(
        "%s %r%s" % (d["caption"], d["frame"], " (modal)" if d["modal"] else "")
        for d in dialogs.values())))


def main():
    program = os.path.abspath(sys.argv[1])
    output = [0, 0] + [int(v) for v in os.environ["VKN_KWIN_OUTPUT"].split("x")]
    # Qt tells a dialog's modality from 6.8 on (xdg_dialog_v1), which KWin
    # reads (6.3 does; 5.27 does not).
    kwin = tuple(int(v) for v in os.environ["VKN_KWIN_VERSION"].split(".")[:2])
    modal_told = os.environ.get("VKN_QT_TELLS_MODALITY") == "1" and kwin >= (6, 3)
    folder = tempfile.mkdtemp(prefix="vkn-kwin-")
    atspi_round.with_game(program, folder, "wayland",
                          lambda game: check(game, output, modal_told))


if __name__ == "__main__":
    atspi_round.run(main)
