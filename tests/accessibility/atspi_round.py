#!/usr/bin/env python3
"""Plays a round of the game against the computer as a screen reader does,
through the accessibility bus (AT-SPI) only: reads and presses the board's
cells, reads the win or draw message and presses its OK, presses the trophy
button and reads the records table, then checks records.dat.

Usage: atspi_round.py PROGRAM  (inside a D-Bus session with the
accessibility bus and an X server, or a Wayland compositor when
VKN_ATSPI_DISPLAY=wayland; see atspi-session.sh and wayland-session.sh)."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings

import pyatspi  # noqa: F401  (loads the Atspi bindings the client uses)
from gi.repository import Atspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import records_format  # noqa: E402  (the tests' records, written out afresh)

# get_action_name is the call at-spi2 2.46 has; its newer name is not there yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)

WAIT = 60.0  # the most any one wait may take, in seconds


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=WAIT):
    """Polls condition until it gives something other than None or False."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            result = condition()
            if result is not None and result is not False:
                return result
        except Exception as error:  # the tree can change under a query
            last_error = error
        time.sleep(0.05)
    raise Failure("timed out waiting for %s%s" %
                  (what, " (last error: %s)" % last_error if last_error else ""))


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, role, name=None, depth=0):
    """The first node below node (depth first) with the role and name."""
    if node is None or depth > 12:
        return None
    if node.get_role() == role and (name is None or node.get_name() == name):
        return node
    for child in children(node):
        found = find(child, role, name, depth + 1)
        if found is not None:
            return found
    return None


def find_all(node, role, depth=0):
    if node is None or depth > 12:
        return []
    found = [node] if node.get_role() == role else []
    for child in children(node):
        found += find_all(child, role, depth + 1)
    return found


def text_of(node):
    """The whole text of a node's text interface. Called through Atspi.Text:
    at-spi2 2.56's Python binding gives Atspi.Accessible a get_text() of its
    own (the old getter of the text interface, no arguments), which hides the
    text interface's get_text(start, end) on the node."""
    return Atspi.Text.get_text(node, 0, -1)


def press(node, action="Press"):
    names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    lowered = [n.lower() for n in names]
    if action.lower() not in lowered:
        raise Failure("%r has no action %s, only %s" % (node.get_name(), action, names))
    node.do_action(lowered.index(action.lower()))


def checked(node):
    return node.get_state_set().contains(Atspi.StateType.CHECKED)


def cell_marks(board):
    """The board as its cells read: 'X0-X-----'."""
    marks = ""
    for index, cell in enumerate(children(board)):
        name = cell.get_name()
        prefix = "клетка %d: " % (index + 1)
        if not name.startswith(prefix):
            raise Failure("cell %d is named %r" % (index + 1, name))
        mark = name[len(prefix):]
        marks += "-" if mark == "пусто" else mark
    return marks


def records(path):
    with open(path, "rb") as file:
        data = file.read()
    return [[name, str(wins), str(losses), str(draws)]
            for name, wins, losses, draws in records_format.records(data)]


def game_on_bus(game):
    """The game's application on the accessibility bus, read afresh every
    time (the tests wait for changes), and its main window."""
    Atspi.init()
    desktop = Atspi.get_desktop(0)

    def of_the_game():
        apps = [app for app in children(desktop)
                if app is not None and app.get_process_id() == game.pid]
        if game.poll() is not None:
            raise Failure("the game ended early with code %d" % game.returncode)
        return apps

    def with_window():
        for app in of_the_game():
            window = find(app, Atspi.Role.FRAME, "ВельмоКрестикиНолики")
            if window is not None:
                return app, window
        return None

    app, window = wait_for("the game's main window on the accessibility bus", with_window)
    app.set_cache_mask(Atspi.Cache.NONE)
    # Once: a second application of the game's (GTK's, under Qt's GTK
    # theme) is one a client may take for the game and find empty.
    toolkits = [other.get_toolkit_name() for other in of_the_game()]
    if len(toolkits) != 1:
        raise Failure("the game is on the accessibility bus %d times (toolkits %s)"
                      % (len(toolkits), ", ".join(toolkits)))
    return app, window


def with_game(program, folder, platform, body):
    """Starts the game in folder with its accessibility bridge on, runs
    body(game), and ends the game if it still runs."""
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM=platform)
    game = subprocess.Popen([program], cwd=folder, env=environment)
    try:
        body(game)
    finally:
        if game.poll() is None:
            game.terminate()
            try:
                game.wait(10)
            except subprocess.TimeoutExpired:
                game.kill()


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="vkn-atspi-")
    # The display server the session script started: X11 or Wayland.
    platform = "wayland" if os.environ.get("VKN_ATSPI_DISPLAY") == "wayland" else "xcb"
    try:
        with_game(program, folder, platform, lambda game: play(game, folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def play(game, folder):
    app, window = game_on_bus(game)
    board = wait_for("the board", lambda: find(window, Atspi.Role.TABLE, "игровое поле"))
    if board.get_child_count() != 9 or cell_marks(board) != "---------":
        raise Failure("the board does not read as nine empty cells")
    if board.get_description() != "ходит X":
        raise Failure("the board's state reads %r" % board.get_description())
    for name in ("счёт", "Игрок 1", "Игрок 2"):
        if find(window, Atspi.Role.TEXT, name) is None:
            raise Failure("no text box named %r" % name)

    # The computer as opponent, through the menu as a screen reader opens it:
    # "Настройки", "соперник", then "вельмотрон", whose opening switches to
    # the computer; then the character "Пухтик".
    bar = find(window, Atspi.Role.MENU_BAR)
    settings = find(bar, Atspi.Role.MENU_ITEM, "Настройки")
    opponent = find(settings, Atspi.Role.MENU_ITEM, "соперник")
    # Checkable items are check boxes: read "checked" or "not checked".
    computer = find(opponent, Atspi.Role.CHECK_BOX, "вельмотрон")
    friend = find(opponent, Atspi.Role.CHECK_BOX, "друг")
    if not checked(friend) or checked(computer):
        raise Failure("the friend is not the checked opponent at start")
    def submenu_showing(item):
        menu = find(item, Atspi.Role.POPUP_MENU)
        return menu.get_state_set().contains(Atspi.StateType.SHOWING)

    for item in (settings, opponent, computer):
        press(item, "ShowMenu")
        wait_for("the submenu of %s" % item.get_name(), lambda: submenu_showing(item))
    wait_for("вельмотрон checked", lambda: checked(computer) and not checked(friend))
    player2 = find(window, Atspi.Role.TEXT, "Игрок 2")
    wait_for("the picture of Пухтик",
             lambda: find(window, Atspi.Role.IMAGE, "Пухтик") is not None)
    for item in (computer, opponent, settings):
        press(item, "ShowMenu")
        wait_for("the submenu of %s closed" % item.get_name(),
                 lambda: not submenu_showing(item))
    if text_of(player2) != "Пухтик":
        raise Failure("player 2 is %r, not Пухтик" % text_of(player2))

    # The round: the lowest free cell each time, until the message comes.
    message = None
    for _ in range(9):
        marks = cell_marks(board)
        cell = marks.index("-") + 1
        press(board.get_child_at_index(cell - 1))

        def answered():
            dialog = find(app, Atspi.Role.DIALOG) or find(app, Atspi.Role.ALERT)
            if dialog is not None:
                return dialog
            now = cell_marks(board)
            # The computer answers at once: two marks more.
            return now if now.count("-") <= marks.count("-") - 2 else None

        result = wait_for("the answer to a press on cell %d" % cell, answered)
        if not isinstance(result, str):
            message = result
            break
    if message is None:
        raise Failure("no message after a whole board")
    text = wait_for("the message's text", lambda: next(
        (label.get_name() for label in find_all(message, Atspi.Role.LABEL)
         if label.get_name() in ("Ура победил Пухтик", "Ничья")), None))
    ok = find(message, Atspi.Role.PUSH_BUTTON)
    press(ok)
    wait_for("the message to close",
             lambda: find(app, Atspi.Role.DIALOG) is None and find(app, Atspi.Role.ALERT) is None)
    wait_for("the cleared board", lambda: cell_marks(board) == "---------")
    score = text_of(find(window, Atspi.Role.TEXT, "счёт"))
    if score != ("0:1" if text.startswith("Ура") else "0:0"):
        raise Failure("the score reads %r after %r" % (score, text))

    # The records, through the trophy button.
    press(find(window, Atspi.Role.PUSH_BUTTON, "таблица рекордов"))
    table = wait_for("the records table",
                     lambda: find(app, Atspi.Role.TABLE, "таблица рекордов"))
    rows = wait_for("the records' rows",
                    lambda: table.get_n_rows() if table.get_n_rows() == 2 else None)
    header = [Atspi.Table.get_column_header(table, c).get_name() for c in range(5)]
    if header != ["номер", "Имя", "Победы", "Проигрыши", "Ничьи"]:
        raise Failure("the header reads %r" % header)
    shown = [[Atspi.Table.get_accessible_at(table, r, c).get_name() for c in range(5)]
             for r in range(rows)]
    if text.startswith("Ура"):
        expected = [["Игрок 1", "0", "1", "0"], ["Пухтик", "1", "0", "0"]]
    else:
        expected = [["Игрок 1", "0", "0", "1"], ["Пухтик", "0", "0", "1"]]
    if shown != [[str(i + 1)] + row for i, row in enumerate(expected)]:
        raise Failure("the records table reads %r" % shown)
    if records(os.path.join(folder, "records.dat")) != expected:
        raise Failure("records.dat holds %r" % records(os.path.join(folder, "records.dat")))
    print("played: %s; records: %s" % (text, shown))


def run(main, seconds=160):
    """Runs a client's main under the client's own watchdog, which fails the
    client after `seconds` (a round on a busy machine takes more than a
    minute without hanging) so that everything started is ended on the way
    out. A Failure ends the client with its reason and status 1."""
    def watchdog(signum, frame):
        raise Failure("the client's watchdog: the test took too long")
    signal.signal(signal.SIGALRM, watchdog)
    signal.alarm(seconds)
    try:
        main()
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    run(main)
