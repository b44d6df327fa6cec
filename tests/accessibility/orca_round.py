#!/usr/bin/env python3
"""Plays the game with the screen reader Orca running and checks what Orca
speaks: a name box and the score box read whole ("Игрок 1", "0:0") as the
Tab key reaches them; a round between two players, each mark told as it is
placed and the line before the message; the score "1:0"; the menu opened
with F10, "друг" read checked and "вельмотрон" "not checked"; a round
against the computer, its answers told with each move; the score again; the
records table's header and rows read with Orca's flat review.

Orca runs in its default settings with speech-dispatcher's dummy output (no
sound device), everything of theirs in a temporary folder; what Orca would
say is read from its debug log. It runs in a PID namespace of its own and is
never started with --replace, so that it stops no other Orca of the user; a
real Orca of the user in a session of its own is there before it and still
listening after it (own_orca.py). Keys go to the game through the X server as
a user's do (xdotool): Tab, F10, the arrows, Escape and the keypad's review
keys. The cells are pressed through the bus, as Orca's own click on a
reviewed cell does when its synthesized mouse click fails.

Usage: orca_round.py PROGRAM  (inside atspi-session.sh)."""

import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_round import (Failure, children, find, find_all, game_on_bus, press, text_of,  # noqa: E402
                         wait_for)
from gi.repository import Atspi  # noqa: E402

import own_orca  # noqa: E402

WAIT = 30.0  # the most one wait for Orca may take, in seconds
QUIET = 10.0  # after this long without a word, a review key is taken as let pass


class Speech:
    """What Orca has spoken so far, from its debug log. Orca writes the log
    through a pseudo-terminal: a file on a terminal is written line by line,
    where a plain file would keep the last lines in Orca's buffer."""

    def __init__(self):
        self.master, self.terminal = pty.openpty()
        tty.setraw(self.terminal)
        self.path = os.ttyname(self.terminal)
        self.received = []
        self.lock = threading.Lock()
        self.read = 0
        self.logged = 0
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.received.append(data)

    def text(self):
        with self.lock:
            return b"".join(self.received).decode("utf-8", errors="replace")

    def lines(self):
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.text())

    def count(self, entry):
        return self.text().count(entry)

    def mark(self):
        """From here on: the next waits look only at what is spoken (or
        logged) after."""
        self.read = len(self.lines())
        self.logged = len(self.text())

    def since(self):
        return self.lines()[self.read:]

    def key_until(self, name, what, matches, presses=6):
        """Presses the key until Orca says a line that matches; the line."""
        for _ in range(presses):
            self.mark()
            key(name)
            # On a busy machine Orca now and then lets a review key pass in
            # silence (it has seen the key, but the game's answer to the
            # key's forwarding came late): such a press counts as one of the
            # presses, and the key is pressed again.
            try:
                self.wait("something after %s" % name, lambda line: True, QUIET)
            except Failure:
                continue
            found = [line for line in self.since() if matches(line)]
            if found:
                return " ".join(self.since())
        raise Failure("Orca did not say %s after %d presses of %s" % (what, presses, name))

    def wait_logged(self, what, pattern, timeout=WAIT):
        """Waits until Orca's log since the mark holds a line that matches."""
        wait_for(what, lambda: re.search(pattern, self.text()[self.logged:]), timeout)

    def wait(self, what, matches, timeout=WAIT):
        """Waits until a line spoken since the mark matches; returns its index."""
        def spoken():
            for index, line in enumerate(self.since()):
                if matches(line):
                    return index + 1
            return None
        try:
            return wait_for("Orca to say %s" % what, spoken, timeout) - 1
        except Failure:
            raise Failure("Orca did not say %s; it said since: %r" % (what, self.since()))


SPEECH = None  # the Speech of the running Orca


def key(*names):
    """Types the keys one by one, each once Orca has seen the last one go up:
    the game hands each key to Orca over the bus before it acts on it, and a
    key typed while another is still on its way there can come too early."""
    for name in names:
        # The key let go last: Tab of Shift+Tab.
        typed = name.split("+")[-1]
        released = "PROCESS ATSPI_KEY_RELEASED_EVENT: '%s'" % typed
        before = SPEECH.count(released)
        subprocess.run(["xdotool", "key", name], check=True)
        wait_for("Orca to see %s" % name, lambda: SPEECH.count(released) > before)


def focused_item(menu):
    for item in children(menu):
        if item is not None and item.get_state_set().contains(Atspi.StateType.FOCUSED):
            return item.get_name()
    return None


def move_to(name, menu, item, presses=8):
    """Presses the key until the item of the open menu has the focus, each
    press once the focus has moved (the bus tells, not Orca)."""
    for _ in range(presses):
        current = focused_item(menu)
        if current == item:
            return
        key(name)
        wait_for("the focus to move from %r" % current, lambda: focused_item(menu) != current)
    raise Failure("no %r after %d presses of %s" % (item, presses, name))


def prepare(home):
    """A home of Orca's and speech-dispatcher's own: the dummy speech module,
    sound to nowhere."""
    config = os.path.join(home, "config")
    runtime = os.path.join(home, "runtime")
    for folder in (config, runtime, os.path.join(home, "cache"), os.path.join(home, "orca"),
                   os.path.join(config, "speech-dispatcher")):
        os.makedirs(folder, exist_ok=True)
    os.chmod(runtime, 0o700)
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                   'DefaultLanguage "ru"\nAudioOutputMethod "alsa"\n')
    with open(os.path.join(home, ".asoundrc"), "w") as asound:
        asound.write("pcm.!default { type null }\n")
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                XDG_CACHE_HOME=os.path.join(home, "cache"), LANG="C.UTF-8", LC_ALL="C.UTF-8")


def main():
    program = os.path.abspath(sys.argv[1])
    prefix, why = own_orca.own_pid_namespace()
    if prefix is None:
        others = own_orca.orcas()
        if others:
            print("SKIP: Orca runs here already (pid %s) and no PID namespace of the test's own "
                  "can be made (%s): the test's Orca would not start beside it"
                  % (", ".join(map(str, others)), why))
            sys.exit(own_orca.SKIP)
        print("note: no PID namespace of the test's own (%s): Orca runs as it is, no other "
              "Orca running; the check that another Orca outlives the test needs one" % why)
        prefix = []
    home = tempfile.mkdtemp(prefix="vkn-orca-")
    environment = prepare(os.path.join(home, "test"))
    speech = Speech()
    global SPEECH
    SPEECH = speech
    started = []
    bystander = None
    try:
        if prefix:
            # The user's own Orca, as it were, before the test's starts.
            bystander = own_orca.Bystander(prefix, prepare(os.path.join(home, "bystander")),
                                           Speech(), os.path.join(home, "bystander"))
        started.append(subprocess.Popen(["openbox"], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # openbox lists the windows it manages once it has finished starting;
        # a window mapped before then may never be managed.
        wait_for("openbox to finish starting", lambda: subprocess.run(
            ["xprop", "-root", "_NET_CLIENT_LIST"], env=environment, capture_output=True,
            text=True).stdout.startswith("_NET_CLIENT_LIST(WINDOW)"))
        if bystander:
            bystander.started()
            # Where the test runs, Orca's own check finds it: an `orca
            # --replace` started here would kill it, a plain `orca` would
            # refuse to start.
            if bystander.pid not in own_orca.orcas():
                raise Failure("Orca's check does not see the bystander")
        # Never --replace: in its own namespace Orca finds no other Orca (it
        # would refuse to start, had it seen the bystander).
        said = os.path.join(home, "test", "orca.out")
        with open(said, "w") as out:
            orca = subprocess.Popen(
                prefix + ["orca", "-u", os.path.join(home, "test", "orca"),
                          "--debug-file=" + speech.path],
                env=environment, stdout=out, stderr=subprocess.STDOUT)
        started.append(orca)
        # Orca is up once it has said something (its welcome).
        try:
            speech.wait("its welcome", lambda line: True)
        except Failure:
            with open(said) as out:
                raise Failure("Orca did not start; it printed: %s" % out.read()[-2000:])
        game_folder = os.path.join(home, "game")
        os.makedirs(game_folder)
        game = subprocess.Popen([program], cwd=game_folder,
                                env=dict(environment, QT_QPA_PLATFORM="xcb"))
        started.insert(0, game)
        play(game, speech)
        if bystander:
            # The test's Orca ends, and with its namespace everything it
            # started; the user's Orca is still there and listening.
            inside = own_orca.descendants(orca.pid)
            end(orca)
            if not own_orca.wait_gone(inside):
                raise Failure("the test's Orca left processes behind")
            bystander.still_listening()
            print("the bystander orca (pid %d) outlived the test's" % bystander.pid)
    finally:
        # VKN_ORCA_LOG=FILE keeps Orca's log for a look at what it did.
        keep = os.environ.get("VKN_ORCA_LOG")
        if keep:
            with open(keep, "w", encoding="utf-8") as log:
                log.write(speech.text())
            if bystander:
                with open(keep + ".bystander", "w", encoding="utf-8") as log:
                    log.write(bystander.speech.text())
        for process in started:
            end(process)
        if bystander:
            bystander.end()
        shutil.rmtree(home, ignore_errors=True)


def end(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def play(game, speech):
    app, window = game_on_bus(game)
    board = wait_for("the board", lambda: find(window, Atspi.Role.TABLE, "игровое поле"))
    score = find(window, Atspi.Role.TEXT, "счёт")
    wait_for("the window active",
             lambda: window.get_state_set().contains(Atspi.StateType.ACTIVE))

    def whole(text):
        return lambda line: re.search(r"(^|\W)%s($|\W)" % re.escape(text), line)

    def wait_read_whole(text, box):
        """Waits until Orca reads a box's whole text, which the focus has
        selected whole. Orca most often says both in one utterance, "text
        selected"; on a busy machine, when its answers to the game's
        forwarded keys come late, it may say the text alone and "selected"
        after it or not at all: the selection is then read from the box."""
        together = whole(text + " selected")
        try:
            wait_for('Orca to say "%s selected", whole' % text,
                     lambda: any(together(line) or line.strip() == text
                                 for line in speech.since()), WAIT)
        except Failure:
            raise Failure('Orca did not say "%s", whole; it said since: %r'
                          % (text, speech.since()))

        def selection():
            chosen = Atspi.Text.get_selection(box, 0)
            return (chosen.start_offset, chosen.end_offset)
        wait_for('the whole of "%s" selected' % text, lambda: selection() == (0, len(text)))

    def read_score(expected):
        """The score box read as the focus comes back to it from the trophy
        button (not through the name boxes: a name box left restarts a round
        against the computer)."""
        wait_for("the score %s on the bus" % expected, lambda: text_of(score) == expected)
        wait_for("the main window active",
                 lambda: window.get_state_set().contains(Atspi.StateType.ACTIVE))
        speech.mark()
        key("shift+Tab", "Tab")
        wait_read_whole(expected, score)

    def end_round(told):
        """The message after the round told: the line told before it."""
        message = wait_for("the message",
                           lambda: find(app, Atspi.Role.DIALOG) or find(app, Atspi.Role.ALERT))
        text = next(label.get_name() for label in find_all(message, Atspi.Role.LABEL)
                    if label.get_name().startswith(("Ура победил", "Ничья")))
        speech.wait("the message", lambda line: text in line)
        if text.startswith("Ура") and "три в ряд" not in told[-1]:
            raise Failure("the line was not told before the message: %r" % told)
        speech.mark()
        press(find(message, Atspi.Role.PUSH_BUTTON))
        speech.wait("whose move it is in the new round", lambda line: "новый раунд" in line)
        return text

    # The score box has the focus at start, and Orca reads it once it has
    # taken in the new window (a key pressed before then may find Orca 48
    # between the two, and the focus it moves is not read).
    speech.wait("the score box, focused at start", lambda line: "счёт" in line)
    # Tab goes round to it again.
    speech.mark()
    key("Tab")
    # Orca reads a box's text in runs of its attributes: each box gives one
    # run over its whole text.
    wait_read_whole("Игрок 1", find(window, Atspi.Role.TEXT, "Игрок 1"))
    key("Tab", "Tab", "Tab")
    wait_read_whole("0:0", score)

    # Two players: X takes the top row. Each mark is told once placed.
    told = []
    for cell, mark in ((1, "X"), (4, "0"), (2, "X"), (5, "0"), (3, "X")):
        speech.mark()
        press(board.get_child_at_index(cell - 1))
        placed = "%s: клетка %d" % (mark, cell)
        at = speech.wait('"%s"' % placed, lambda line: placed in line)
        told.append(speech.since()[at])
    if "три в ряд X: клетки 1, 2, 3" not in told[-1]:
        raise Failure("the line was told %r" % told[-1])
    if end_round(told) != "Ура победил Игрок 1":
        raise Failure("the first round did not go to X")
    read_score("1:0")

    # The menu from the keyboard: F10 opens the first menu; "Настройки",
    # "соперник" hold "друг" (checked) and "вельмотрон" (not).
    speech.mark()
    key("F10")
    speech.wait('the first menu, "Программа"', lambda line: "Программа" in line)
    bar = find(window, Atspi.Role.MENU_BAR)
    settings = find(bar, Atspi.Role.MENU_ITEM, "Настройки")
    key("Right")
    settings_menu = find(settings, Atspi.Role.POPUP_MENU)
    wait_for("the settings' menu",
             lambda: settings_menu.get_state_set().contains(Atspi.StateType.SHOWING))
    move_to("Down", settings_menu, "соперник")
    opponent_menu = find(find(settings_menu, Atspi.Role.MENU_ITEM, "соперник"),
                         Atspi.Role.POPUP_MENU)
    speech.mark()
    key("Right")
    wait_for("the opponent's menu",
             lambda: opponent_menu.get_state_set().contains(Atspi.StateType.SHOWING))
    move_to("Down", opponent_menu, "друг")
    speech.wait('"друг" checked', lambda line: re.search(r"друг.*(^|[^t] )checked", line))
    speech.mark()
    move_to("Down", opponent_menu, "вельмотрон")
    speech.wait('"вельмотрон" not checked',
                lambda line: "вельмотрон" in line and "not checked" in line)
    # Its submenu opening makes the computer the opponent.
    computer = find(opponent_menu, Atspi.Role.CHECK_BOX, "вельмотрон")
    key("Right")
    wait_for("the computer as opponent",
             lambda: computer.get_state_set().contains(Atspi.StateType.CHECKED))
    key("Escape", "Escape", "Escape", "Escape")
    wait_for("the menus closed", lambda: not any(
        menu.get_state_set().contains(Atspi.StateType.SHOWING)
        for menu in find_all(bar, Atspi.Role.POPUP_MENU)))
    opponent = text_of(find(window, Atspi.Role.TEXT, "Игрок 2"))

    # Against the computer, the lowest free cell each time: each move is told
    # with the computer's answer, "X: клетка 1. 0: клетка 5".
    told = []

    def top_row():
        return " ".join(board.get_child_at_index(i).get_name() for i in range(3))

    for move in range(5):
        if move == 1:
            # Orca's flat review, from the focus up to the board's top row,
            # reads the board as it is.
            said = speech.key_until("KP_Home", "the board's top row",
                                    lambda line: "клетка 1:" in line, presses=10)
            if top_row() not in said:
                raise Failure("the top row %r was reviewed %r" % (top_row(), said))
        if move == 2:
            # The review stays on the row; reading it again gives the new marks.
            said = speech.key_until("KP_Up", "the top row again", lambda line: bool(line),
                                    presses=3)
            if top_row() not in said:
                raise Failure("the top row %r was reviewed %r after a move" % (top_row(), said))
        marks = [c.get_name().split(": ")[1] for c in children(board)]
        cell = marks.index("пусто") + 1
        speech.mark()
        press(board.get_child_at_index(cell - 1))
        mine = "X: клетка %d" % cell
        at = speech.wait('"%s"' % mine, lambda line: mine in line)
        told.append(speech.since()[at])
        answer = re.search(r"0: клетка (\d)", told[-1])
        if answer is None or "три в ряд" in told[-1]:
            break
        # The board on the bus says the same.
        wait_for("the answer in cell %s" % answer.group(1), lambda: board.get_child_at_index(
            int(answer.group(1)) - 1).get_name().endswith(": 0"))
    text = end_round(told)
    read_score({"Ура победил " + opponent: "0:1", "Ничья": "0:0"}.get(text, "1:0"))

    # The records, read with Orca's flat review line by line: the header,
    # then each row as the table on the bus holds it.
    speech.mark()
    press(find(window, Atspi.Role.PUSH_BUTTON, "таблица рекордов"))
    table = wait_for("the records table", lambda: find(app, Atspi.Role.TABLE, "таблица рекордов"))
    speech.wait("the records table", lambda line: "table with" in line)
    rows = [" ".join(Atspi.Table.get_accessible_at(table, r, c).get_name() for c in range(5))
            for r in range(table.get_n_rows())]
    # The review starts on the table's top line; KP_Up reads the line.
    said = speech.key_until("KP_Up", "a line", lambda line: bool(line), presses=3)
    if "номер Имя Победы Проигрыши Ничьи" not in said:
        raise Failure("the header was read %r" % said)
    for row in rows:
        said = speech.key_until("KP_Page_Up", "the row %r" % row, lambda line: bool(line), presses=1)
        if row not in said:
            raise Failure("the row %r was read %r" % (row, said))
    print("played: %s; told: %r; records read: %r" % (text, told, rows))


def watchdog(signum, frame):
    raise Failure("the client's watchdog: the test took too long")


if __name__ == "__main__":
    # The client's own watchdog, as the other rounds have: a round on a busy
    # machine takes more than a minute without hanging. It raises, so that
    # everything started is ended on the way out.
    signal.signal(signal.SIGALRM, watchdog)
    signal.alarm(160)
    try:
        main()
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
