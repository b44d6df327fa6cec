#!/usr/bin/env python3
"""Plays the game with the screen reader Orca running and checks what Orca
speaks, from its debug log (its SPEECH OUTPUT lines):
- a name box and the score box read whole ("Игрок 1", "0:0") as Tab reaches
  them;
- two players by mouse clicks: each move told as it is made, with nothing
  else happening after it, and whose move it is then ("X: клетка 1. ходит
  0"); a taken cell clicked ("клетка 1 уже занята: X"); the winning move with
  its line and the score ("счёт 1:0"); during the two-second pause Orca's
  own keys reach Orca and a Tab moves no focus; the message read;
- the score reset by leaving a name box, told when it happens;
- a draw with Orca's keys alone: flat review onto each cell, one press per
  cell and each with its number, Orca's click (KP_Divide); the draw told
  with the last move;
- the menu with F10 and the arrows, each menu read by its title ("Настройки"),
  never the score box; "друг" checked, "вельмотрон" not; the computer and a
  character chosen confirmed;
- a round against the computer, its answers told with each move, the result
  with the score; the board read again by flat review; the records table read
  line by line.

Orca runs in its default settings with speech-dispatcher's dummy output (no
sound device), everything of theirs in a temporary folder. It runs in a PID
namespace of its own and is never started with --replace, so that it stops
no other Orca of the user; a real Orca of the user in a session of its own
is there before it and still listening after it (own_orca.py). Keys go to
the game through the X server as a user's do (xdotool); the round against
the computer presses the cells through the bus, as Orca's own click does
when its synthesized mouse click fails.

Usage: orca_round.py PROGRAM  (inside atspi-session.sh)."""

import bisect
import codecs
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
    where a plain file would keep the last lines in Orca's buffer. The log
    is taken in as it comes, line by line, so that a wait never goes over
    all of it again (Orca 48 writes megabytes, and a reader held up by that
    left Orca blocked in its next write)."""

    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'")

    def __init__(self):
        self.master, self.terminal = pty.openpty()
        tty.setraw(self.terminal)
        self.path = os.ttyname(self.terminal)
        self.lock = threading.Lock()
        self.chunks = []  # the log's text so far, as it came
        self.starts = []  # where each chunk starts in it
        self.size = 0
        self.spoken = []  # its spoken lines so far
        self.partial = ""  # the log's last line, until it ends
        self.read = 0
        self.logged = 0
        threading.Thread(target=self._take, daemon=True).start()

    def _take(self):
        decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            text = decoder.decode(data)
            lines = (self.partial + text).split("\n")
            with self.lock:
                self.starts.append(self.size)
                self.chunks.append(text)
                self.size += len(text)
                self.partial = lines.pop()
                for line in lines:
                    if "SPEECH OUTPUT: '" in line:
                        self.spoken.extend(self.SPOKEN.findall(line))

    def text(self):
        return self.text_from(0)

    def lines(self):
        with self.lock:
            return list(self.spoken)

    def length(self):
        with self.lock:
            return self.size

    def text_from(self, start):
        """The log from the offset start on."""
        with self.lock:
            first = max(bisect.bisect_right(self.starts, start) - 1, 0)
            skip = start - self.starts[first] if self.starts else 0
            return "".join(self.chunks[first:])[skip:]

    def mark(self):
        """From here on: the next waits look only at what is spoken (or
        logged) after."""
        with self.lock:
            self.read = len(self.spoken)
            self.logged = self.size

    def since(self):
        with self.lock:
            return self.spoken[self.read:]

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
        wait_for(what, lambda: re.search(pattern, self.text_from(self.logged)), timeout)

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
TYPES = {"KP_Divide": "/"}  # keys that type a character, by the character


def key(*names, closing=False):
    """Types the keys one by one, each once Orca has seen the last one go up:
    the game hands each key to Orca over the bus before it acts on it, and a
    key typed while another is still on its way there can come too early. A
    key closing a window (closing) is waited for only until Orca has seen it
    go down: Orca 43 hears a key from the window it goes to, and the window
    gone, its release may reach none."""
    for name in names:
        # The key let go last: Tab of Shift+Tab; Orca 43 logs a key that
        # types a character by the character.
        typed = name.split("+")[-1]
        event = "PRESSED" if closing else "RELEASED"
        seen = ["PROCESS ATSPI_KEY_%s_EVENT: '%s'" % (event, logged)
                for logged in {typed, TYPES.get(typed, typed)}]
        start = SPEECH.length()
        subprocess.run(["xdotool", "key", name], check=True)
        wait_for("Orca to see %s" % name,
                 lambda: any(line in SPEECH.text_from(start) for line in seen))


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
    isolated = prefix is not None
    if not isolated:
        others = own_orca.orcas()
        if others:
            print("SKIP: Orca runs here already (pid %s) and no PID namespace of the test's own "
                  "can be made (%s): the test's Orca would not start beside it"
                  % (", ".join(map(str, others)), why))
            sys.exit(own_orca.SKIP)
        print("note: no PID namespace of the test's own (%s): Orca runs as it is, no other "
              "Orca running; the check that another Orca outlives the test needs one" % why)
        prefix = own_orca.DIES_WITH_TEST
    home = tempfile.mkdtemp(prefix="vkn-orca-")
    environment = prepare(os.path.join(home, "test"))
    speech = Speech()
    global SPEECH
    SPEECH = speech
    started = []
    bystander = None
    orca = None
    try:
        if isolated:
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
            orca = own_orca.start(prefix + ["orca", "-u", os.path.join(home, "test", "orca"),
                                            "--debug-file=" + speech.path], environment, out)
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
        try:
            play(game, speech)
        except Failure as failure:
            raise Failure("%s (the test's Orca: %s)" % (failure, own_orca.condition(orca)))
        if bystander:
            # The test's Orca ends, and with its namespace everything it
            # started; the user's Orca is still there and listening.
            inside = own_orca.descendants(orca.pid)
            own_orca.end(orca)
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
        if orca:
            own_orca.end(orca)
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


ZWSP = "\u200b"  # joins a cell's words into one for the review


def spoken(line):
    """A line as it sounds: the review's one-word cells with their spaces."""
    return line.replace(ZWSP, " ")


class Board:
    """The board as the test plays it: through the bus (names, presses),
    with the mouse (xdotool), or with Orca's keys: flat review onto a cell,
    one review press per cell, and Orca's own click on it (KP_Divide)."""

    def __init__(self, board, speech):
        self.board = board
        self.speech = speech

    def cell(self, number):
        return self.board.get_child_at_index(number - 1)

    def marks(self):
        return [self.cell(n).get_name().split(": ")[1] for n in range(1, 10)]

    def click(self, number):
        """A click of the mouse at the cell's centre, as the X server gives it."""
        where = self.cell(number).get_extents(Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(where.x + where.width // 2),
                        str(where.y + where.height // 2), "click", "1"], check=True)

    def review_to(self, number):
        """Flat review onto the cell, by lines (KP_Home up, KP_Page_Up down)
        and then by words (KP_Left, KP_Right): each word is one cell, with
        its number, so each step to the next cell is one press."""
        def row_of(line):
            found = re.search(r"клетка%s(\d):" % ZWSP, line)
            return (int(found.group(1)) - 1) // 3 if found else None

        target = (number - 1) // 3
        said = self.speech.key_until("KP_Up", "the line under review", lambda line: bool(line),
                                     presses=3)
        row = row_of(said)
        for _ in range(12):
            if row == target:
                break
            name = "KP_Page_Up" if row is not None and row < target else "KP_Home"
            said = self.speech.key_until(name, "the next line", lambda line: bool(line), presses=3)
            row = row_of(said)
        if row != target:
            raise Failure("the review did not come to the row of cell %d: %r" % (number, said))
        said = self.speech.key_until("KP_Begin", "the word under review",
                                     lambda line: "клетка" in line, presses=3)
        at = int(re.search(r"клетка%s(\d):" % ZWSP, said).group(1))
        while at != number:
            step = 1 if number > at else -1
            wanted = "клетка%s%d:" % (ZWSP, at + step)
            said = self.speech.key_until("KP_Right" if step > 0 else "KP_Left",
                                         "cell %d" % (at + step), lambda line: bool(line),
                                         presses=3)
            # One press, one cell, with its number.
            if wanted not in said:
                raise Failure("one review step from cell %d read %r" % (at, said))
            at += step

    def press_by_review(self, number):
        self.review_to(number)
        key("KP_Divide")  # Orca's left click on the item under review


def play(game, speech):
    app, window = game_on_bus(game)
    board = Board(wait_for("the board", lambda: find(window, Atspi.Role.TABLE, "игровое поле")),
                  speech)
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
        button (not through the name boxes: a name box left resets the
        score)."""
        wait_for("the score %s on the bus" % expected, lambda: text_of(score) == expected)
        wait_for("the main window active",
                 lambda: window.get_state_set().contains(Atspi.StateType.ACTIVE))
        speech.mark()
        key("shift+Tab", "Tab")
        wait_read_whole(expected, score)

    def told(what, act, contains):
        """What the game tells of its own accord after act(), with nothing
        else happening meanwhile: the line with every one of contains."""
        speech.mark()
        act()
        at = speech.wait(what, lambda line: all(part in line for part in contains))
        return speech.since()[at]

    def message():
        return find(app, Atspi.Role.DIALOG) or find(app, Atspi.Role.ALERT)

    def end_round(ending, read=True):
        """The message of the round that ended, after ending was told: read
        by Orca (read), closed with Enter, then the new round is told."""
        shown = wait_for("the message", message)
        text = next(label.get_name() for label in find_all(shown, Atspi.Role.LABEL)
                    if label.get_name().startswith(("Ура победил", "Ничья")))
        if read:
            speech.wait("the message", lambda line: text in line)
        speech.mark()
        key("Return", closing=True)
        speech.wait("whose move it is in the new round",
                    lambda line: "новый раунд" in line and "ходит X" in line)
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

    # Two players by mouse clicks: X takes the top row. Each move is told as
    # it is made, with whose move it is then; a taken cell says so.
    heard = []
    for cell, mark, turn in ((1, "X", "0"), (4, "0", "X")):
        heard.append(told('"%s: клетка %d"' % (mark, cell), lambda: board.click(cell),
                          ["%s: клетка %d" % (mark, cell), "ходит " + turn]))
    heard.append(told("the taken cell", lambda: board.click(1), ["клетка 1 уже занята: X"]))
    for cell, mark, turn in ((2, "X", "0"), (5, "0", "X")):
        heard.append(told('"%s: клетка %d"' % (mark, cell), lambda: board.click(cell),
                          ["%s: клетка %d" % (mark, cell), "ходит " + turn]))
    heard.append(told("the win", lambda: board.click(3),
                      ["X: клетка 3", "три в ряд X: клетки 1, 2, 3", "счёт 1:0"]))
    # The two-second pause: Orca's own keys reach it (KP_Up reads the line
    # under review), the game's controls take no key (Tab moves no focus).
    speech.mark()
    key("KP_Up")
    speech.wait("the line under review, in the pause", lambda line: bool(line))
    in_pause = message() is None
    speech.mark()
    key("Tab")
    speech.wait("the echo of Tab, in the pause", lambda line: line.strip() == "tab")
    in_pause = in_pause and message() is None
    if end_round(heard[-1]) != "Ура победил Игрок 1":
        raise Failure("the first round did not go to X")
    if in_pause and not score.get_state_set().contains(Atspi.StateType.FOCUSED):
        raise Failure("a Tab pressed in the pause moved the focus")
    read_score("1:0")

    # The score reset by leaving a name box (Tab into player 1's box, Tab
    # out of it) is told when it happens.
    speech.mark()
    key("Tab")
    wait_read_whole("Игрок 1", find(window, Atspi.Role.TEXT, "Игрок 1"))
    heard.append(told("the score reset", lambda: key("Tab"), ["счёт сброшен: 0:0"]))
    speech.mark()
    key("Tab", "Tab")  # on, past the trophy, to the score box
    wait_read_whole("0:0", score)

    # A draw with Orca's keys alone: flat review onto each cell, one press
    # per cell, and Orca's click. The draw is told with the last move.
    for number, (cell, mark, turn) in enumerate(
            ((1, "X", "0"), (2, "0", "X"), (3, "X", "0"), (5, "0", "X"), (4, "X", "0"),
             (6, "0", "X"), (8, "X", "0"), (7, "0", "X"), (9, "X", None))):
        parts = ["%s: клетка %d" % (mark, cell)]
        parts += ["ходит " + turn] if turn else ["ничья", "счёт 0:0"]
        heard.append(told('"%s"' % ". ".join(parts), lambda: board.press_by_review(cell), parts))
    # Orca takes the message as spoken after its own click and may leave it
    # unread: the draw was told with the move.
    if end_round(heard[-1], read=False) != "Ничья":
        raise Failure("the second round was no draw")
    read_score("0:0")

    # The menu from the keyboard: F10 opens the first menu, Right the next,
    # each read by its title; "соперник" holds "друг" (checked) and
    # "вельмотрон" (not); a character chosen is told.
    speech.mark()
    key("F10")
    speech.wait('the first menu, "Программа"', lambda line: "Программа" in line)
    bar = find(window, Atspi.Role.MENU_BAR)
    settings = find(bar, Atspi.Role.MENU_ITEM, "Настройки")
    speech.mark()
    key("Right")
    settings_menu = find(settings, Atspi.Role.POPUP_MENU)
    wait_for("the settings' menu",
             lambda: settings_menu.get_state_set().contains(Atspi.StateType.SHOWING))
    speech.wait('the next menu, "Настройки"', lambda line: "Настройки" in line)
    if any("счёт" in line for line in speech.since()):
        raise Failure("the score box was read between two menus: %r" % speech.since())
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
    # Its submenu opening makes the computer the opponent, and says so.
    computer = find(opponent_menu, Atspi.Role.CHECK_BOX, "вельмотрон")
    heard.append(told("the computer as opponent", lambda: key("Right"),
                      ["соперник: вельмотрон, Пухтик"]))
    wait_for("the computer as opponent",
             lambda: computer.get_state_set().contains(Atspi.StateType.CHECKED))
    characters = find(computer, Atspi.Role.POPUP_MENU)
    move_to("Down", characters, "Лёва")
    heard.append(told("the character chosen", lambda: key("Return", closing=True),
                      ["соперник: вельмотрон, Лёва", "новый раунд", "ходит X"]))
    wait_for("the menus closed", lambda: not any(
        menu.get_state_set().contains(Atspi.StateType.SHOWING)
        for menu in find_all(bar, Atspi.Role.POPUP_MENU)))
    opponent = text_of(find(window, Atspi.Role.TEXT, "Игрок 2"))
    if opponent != "Лёва":
        raise Failure("player 2 is %r after Лёва was chosen" % opponent)

    # Against the computer, by presses on the bus, the lowest free cell each
    # time: each move is told with the computer's answer, "X: клетка 1. 0:
    # клетка 5", and how the round ended with the score.
    def top_row():
        return " ".join(board.cell(n).get_name() for n in range(1, 4))

    for move in range(5):
        if move == 1:
            # Orca's flat review, from the focus up to the board's top row,
            # reads the board as it is.
            said = speech.key_until("KP_Home", "the board's top row",
                                    lambda line: "клетка%s1:" % ZWSP in line, presses=10)
            if top_row() not in spoken(said):
                raise Failure("the top row %r was reviewed %r" % (top_row(), said))
        if move == 2:
            # The review stays on the row; reading it again gives the new marks.
            said = speech.key_until("KP_Up", "the top row again", lambda line: bool(line),
                                    presses=3)
            if top_row() not in spoken(said):
                raise Failure("the top row %r was reviewed %r after a move" % (top_row(), said))
        cell = board.marks().index("пусто") + 1
        line = told('"X: клетка %d"' % cell, lambda: press(board.cell(cell)),
                    ["X: клетка %d" % cell])
        heard.append(line)
        answer = re.search(r"0: клетка (\d)", line)
        if answer is None or "три в ряд" in line or "ничья" in line:
            break
        # The board on the bus says the same.
        wait_for("the answer in cell %s" % answer.group(1),
                 lambda: board.cell(int(answer.group(1))).get_name().endswith(": 0"))
    text = end_round(heard[-1])
    expected = {"Ура победил " + opponent: "0:1", "Ничья": "0:0"}.get(text, "1:0")
    if "счёт " + expected not in heard[-1]:
        raise Failure("the result %r was told without the score %s: %r"
                      % (text, expected, heard[-1]))
    read_score(expected)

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
    print("played; told: %r; records read: %r" % (heard, rows))
    if not in_pause:
        print("note: the pause had ended before Orca answered the keys pressed in it")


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
