#!/usr/bin/env python3
"""Plays a friends' round under sway through the accessibility bus (the
helpers of atspi_round.py): X wins, the win message is read and closed, the
trophy button opens the records window, which reads the round's records. It
watches sway's tree of windows meanwhile: the main window keeps the size it
was first shown with, the whole tile sway gives it, and the message box and
the records window float over it, whole on the output.

Usage: sway_round.py PROGRAM  (inside sway-session.sh)."""

import json
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "accessibility"))
import atspi_round  # noqa: E402
from atspi_round import Atspi, Failure, cell_marks, find, press, wait_for  # noqa: E402

TITLE = "ВельмоКрестикиНолики"


def windows(pid):
    """The game's windows in sway's tree: (id, name, floating, rect, geometry,
    the room sway gives the window)."""
    tree = json.loads(subprocess.check_output(["swaymsg", "-r", "-t", "get_tree"]))
    found = []

    def walk(node, floating):
        if node.get("pid") == pid:
            found.append((node["id"], node.get("name") or "", floating, node["rect"],
                          node["geometry"], node["window_rect"]))
        for child in node.get("nodes", []):
            walk(child, floating)
        for child in node.get("floating_nodes", []):
            walk(child, True)

    walk(tree, False)
    return found


class Watch(threading.Thread):
    """Reads sway's tree over and over while the round is played."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.seen = []
        self.done = threading.Event()

    def run(self):
        while not self.done.wait(0.05):
            try:
                self.seen.append(windows(self.pid))
            except (subprocess.CalledProcessError, ValueError):
                pass


def play(game, checkpoint):
    """The round; checkpoint(window, moment) at each of its moments."""
    app, window = atspi_round.game_on_bus(game)
    checkpoint(window, "at start")
    board = wait_for("the board", lambda: find(window, Atspi.Role.TABLE, "игровое поле"))
    for cell, marks in ((1, "X--------"), (4, "X--0-----"), (2, "XX-0-----"),
                        (5, "XX-00----")):
        press(board.get_child_at_index(cell - 1))
        wait_for("the board %s" % marks, lambda: cell_marks(board) == marks)
    press(board.get_child_at_index(2))
    message = wait_for("the win message",
                       lambda: find(app, Atspi.Role.DIALOG) or find(app, Atspi.Role.ALERT))
    wait_for("the message's text", lambda: find(message, Atspi.Role.LABEL, "Ура победил Игрок 1"))
    checkpoint(window, "with the win message up")
    press(find(message, Atspi.Role.PUSH_BUTTON))
    wait_for("the message to close",
             lambda: find(app, Atspi.Role.DIALOG) is None and find(app, Atspi.Role.ALERT) is None)
    wait_for("the cleared board", lambda: cell_marks(board) == "---------")
    checkpoint(window, "on the next round's board")
    press(find(window, Atspi.Role.PUSH_BUTTON, "таблица рекордов"))
    table = wait_for("the records table", lambda: find(app, Atspi.Role.TABLE, "таблица рекордов"))
    wait_for("the records' two rows", lambda: table.get_n_rows() == 2)
    shown = [[Atspi.Table.get_accessible_at(table, r, c).get_name() for c in range(5)]
             for r in range(2)]
    if shown != [["1", "Игрок 1", "1", "0", "0"], ["2", "Игрок 2", "0", "1", "0"]]:
        raise Failure("the records table reads %r" % shown)
    checkpoint(window, "with the records window up")


def size(geometry):
    return (geometry["width"], geometry["height"])


def check(game, folder):
    output = json.loads(subprocess.check_output(["swaymsg", "-r", "-t", "get_outputs"]))[0]
    screen = output["rect"]
    # sway tiles the main window: it takes the whole tile as it is shown,
    # its controls at the top-left, and keeps it. (sway's own record of the
    # window's size lags for a tiled window: the game tells its size.)
    main = wait_for("the main window in sway's tree", lambda: next(
        (w for w in windows(game.pid) if w[1] == TITLE), None))
    tile = size(main[5])

    def checkpoint(window, moment):
        def game_size():
            extent = Atspi.Component.get_size(window)
            return (extent.x, extent.y)
        if moment == "at start":
            try:
                wait_for("the main window to fill its tile", lambda: game_size() == tile)
            except Failure:
                raise Failure("the main window is %dx%d in a tile of %dx%d" %
                              (game_size() + tile))
        elif game_size() != tile:
            raise Failure("the main window went from its tile's %dx%d to %dx%d %s" %
                          (tile + game_size() + (moment,)))

    watch = Watch(game.pid)
    watch.start()
    try:
        play(game, checkpoint)
        # The records window stays open: the last reads see it.
        wait_for("the records window in sway's tree", lambda: any(
            w[1] == "Таблица рекордов" and w[4]["width"] > 0 for w in watch.seen[-1]))
    finally:
        watch.done.set()
        watch.join()
    first = tile
    dialogs = set()
    for snapshot in watch.seen:
        for node, name, floating, rect, geometry, _ in snapshot:
            if node == main[0]:
                continue
            if geometry["width"] == 0:
                continue  # not drawn yet
            if not floating:
                raise Failure("%r is tiled, not over the game" % name)
            inside = (rect["x"] >= screen["x"] and rect["y"] >= screen["y"] and
                      rect["x"] + rect["width"] <= screen["x"] + screen["width"] and
                      rect["y"] + rect["height"] <= screen["y"] + screen["height"])
            if not inside:
                raise Failure("%r at %r is not whole on the output %r" % (name, rect, screen))
            dialogs.add("%s (%dx%d)" % ((name,) + size(geometry)))
    if not any(name.startswith("Таблица рекордов") for name in dialogs):
        raise Failure("the records window was never seen: %r" % sorted(dialogs))
    print("sway: main window %dx%d throughout; floating over it: %s" %
          (first + (", ".join(sorted(dialogs)),)))


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="vkn-sway-")
    atspi_round.with_game(program, folder, "wayland", lambda game: check(game, folder))


if __name__ == "__main__":
    atspi_round.run(main)
