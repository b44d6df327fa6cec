#!/usr/bin/env python3
"""Sends every text, table, value and action request, with edge arguments, to
every object of the game's tree over the accessibility bus (AT-SPI), as any
client may: offsets -1, 0, length - 1, length, length + 1 with each boundary
type and granularity, each row, column and index with those just outside,
values at and beyond the limits, action indices out of range. Each request
must be answered (a reply or an error) while the game keeps running. The
main window, the message that ends a round and the records window are swept.

Usage: atspi_sweep.py PROGRAM  (inside atspi-session.sh)."""

import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_round import (Failure, children, find, game_on_bus, press, wait_for,  # noqa: E402
                         with_game)
from gi.repository import Atspi, GLib  # noqa: E402

# The bus call's own timeout is the guard that ends a request the game does
# not answer; a request that timed out is sent once more with a long one, so
# that only a game that never answers fails, not a slow machine.
GUARD_MS = 1000
PATIENT_MS = 20000


class Sweep:
    def __init__(self, game):
        self.game = game
        self.requests = 0

    def ask(self, what, call, *arguments):
        """Sends one request; any reply or error is an answer."""
        self.requests += 1
        try:
            call(*arguments)
            self.alive(what)
            return
        except GLib.Error as error:
            if not timed_out(error):
                self.alive(what)
                return
        if self.game.poll() is not None:
            raise Failure("the game ended (code %d) on %s" % (self.game.returncode, what))
        Atspi.set_timeout(PATIENT_MS, PATIENT_MS)
        try:
            call(*arguments)
        except GLib.Error as error:
            if timed_out(error):
                raise Failure("no answer to %s" % what)
        finally:
            Atspi.set_timeout(GUARD_MS, GUARD_MS)

    def alive(self, what):
        if self.game.poll() is not None:
            raise Failure("the game ended (code %d) after %s" % (self.game.returncode, what))

    def text(self, node, label):
        text = node.get_text_iface()
        if text is None:
            return
        length = text.get_character_count()
        offsets = sorted({-1, 0, length - 1, length, length + 1})
        boundaries = [getattr(Atspi.TextBoundaryType, n) for n in
                      ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END",
                       "LINE_START", "LINE_END")]
        granularities = [getattr(Atspi.TextGranularity, n) for n in
                         ("CHAR", "WORD", "SENTENCE", "LINE", "PARAGRAPH")]
        for offset in offsets:
            for boundary in boundaries:
                for call in (Atspi.Text.get_text_before_offset, Atspi.Text.get_text_at_offset,
                             Atspi.Text.get_text_after_offset):
                    self.ask("%s %s(%d, %s)" % (label, call.__name__, offset, boundary.value_nick),
                             call, text, offset, boundary)
            for granularity in granularities:
                self.ask("%s get_string_at_offset(%d, %s)" % (label, offset, granularity.value_nick),
                         Atspi.Text.get_string_at_offset, text, offset, granularity)
            for end in offsets:
                self.ask("%s get_text(%d, %d)" % (label, offset, end),
                         Atspi.Text.get_text, text, offset, end)
                self.ask("%s get_range_extents(%d, %d)" % (label, offset, end),
                         Atspi.Text.get_range_extents, text, offset, end, Atspi.CoordType.SCREEN)
            for call, extra in ((Atspi.Text.get_character_at_offset, ()),
                                (Atspi.Text.get_character_extents, (Atspi.CoordType.SCREEN,)),
                                (Atspi.Text.get_attribute_run, (True,)),
                                (Atspi.Text.get_text_attributes, ()),
                                (Atspi.Text.get_selection, ()),
                                (Atspi.Text.remove_selection, ())):
                self.ask("%s %s(%d)" % (label, call.__name__, offset), call, text, offset, *extra)
            self.ask("%s get_offset_at_point(%d)" % (label, offset),
                     Atspi.Text.get_offset_at_point, text, offset, offset, Atspi.CoordType.SCREEN)
        for start, end in ((-1, -1), (length + 1, 0), (0, length + 1)):
            self.ask("%s set_selection(0, %d, %d)" % (label, start, end),
                     Atspi.Text.set_selection, text, 0, start, end)
            self.ask("%s add_selection(%d, %d)" % (label, start, end),
                     Atspi.Text.add_selection, text, start, end)
        self.ask("%s get_n_selections" % label, Atspi.Text.get_n_selections, text)
        self.ask("%s get_default_attributes" % label, Atspi.Text.get_default_attributes, text)
        # Last: the caret goes back to where it was.
        caret = text.get_caret_offset()
        for offset in offsets:
            self.ask("%s set_caret_offset(%d)" % (label, offset),
                     Atspi.Text.set_caret_offset, text, offset)
        self.ask("%s set_caret_offset(%d)" % (label, caret), Atspi.Text.set_caret_offset, text, caret)

    def table(self, node, label):
        table = node.get_table_iface()
        if table is None:
            return
        rows = table.get_n_rows()
        columns = table.get_n_columns()
        row_edges = sorted({-1, 0, rows - 1, rows, rows + 1})
        column_edges = sorted({-1, 0, columns - 1, columns, columns + 1})
        for row in row_edges:
            for column in column_edges:
                for call in (Atspi.Table.get_accessible_at, Atspi.Table.get_index_at,
                             Atspi.Table.get_row_extent_at, Atspi.Table.get_column_extent_at,
                             Atspi.Table.is_selected):
                    self.ask("%s %s(%d, %d)" % (label, call.__name__, row, column),
                             call, table, row, column)
            for call in (Atspi.Table.get_row_description, Atspi.Table.get_row_header,
                         Atspi.Table.is_row_selected, Atspi.Table.add_row_selection,
                         Atspi.Table.remove_row_selection):
                self.ask("%s %s(%d)" % (label, call.__name__, row), call, table, row)
        for column in column_edges:
            for call in (Atspi.Table.get_column_description, Atspi.Table.get_column_header,
                         Atspi.Table.is_column_selected, Atspi.Table.add_column_selection,
                         Atspi.Table.remove_column_selection):
                self.ask("%s %s(%d)" % (label, call.__name__, column), call, table, column)
        for index in sorted({-1, 0, rows * columns - 1, rows * columns, rows * columns + 1}):
            for call in (Atspi.Table.get_row_at_index, Atspi.Table.get_column_at_index,
                         Atspi.Table.get_row_column_extents_at_index):
                self.ask("%s %s(%d)" % (label, call.__name__, index), call, table, index)
        for call in (Atspi.Table.get_caption, Atspi.Table.get_summary,
                     Atspi.Table.get_selected_rows, Atspi.Table.get_selected_columns,
                     Atspi.Table.get_n_selected_rows, Atspi.Table.get_n_selected_columns):
            self.ask("%s %s" % (label, call.__name__), call, table)

    def cell(self, node, label):
        cell = node.get_table_cell()
        if cell is None:
            return
        for call in (Atspi.TableCell.get_position, Atspi.TableCell.get_row_column_span,
                     Atspi.TableCell.get_row_span, Atspi.TableCell.get_column_span,
                     Atspi.TableCell.get_row_header_cells, Atspi.TableCell.get_column_header_cells,
                     Atspi.TableCell.get_table):
            self.ask("%s %s" % (label, call.__name__), call, cell)

    def value(self, node, label):
        value = node.get_value_iface()
        if value is None:
            return
        low = value.get_minimum_value()
        high = value.get_maximum_value()
        current = value.get_current_value()
        for call in (Atspi.Value.get_minimum_increment, Atspi.Value.get_text):
            self.ask("%s %s" % (label, call.__name__), call, value)
        for new in (low - 1, low, high, high + 1, current):
            self.ask("%s set_current_value(%s)" % (label, new),
                     Atspi.Value.set_current_value, value, new)

    def action(self, node, label):
        action = node.get_action_iface()
        if action is None:
            return
        count = action.get_n_actions()
        for index in sorted({-1, 0, count - 1, count, count + 1}):
            for call in (Atspi.Action.get_action_name, Atspi.Action.get_action_description,
                         Atspi.Action.get_key_binding, Atspi.Action.get_localized_name):
                self.ask("%s %s(%d)" % (label, call.__name__, index), call, action, index)
        # Only indices with no action behind them are done: the others play.
        for index in (-1, count, count + 1):
            self.ask("%s do_action(%d)" % (label, index), Atspi.Action.do_action, action, index)

    def tree(self, root, what):
        """Every object below root, each swept with every kind of request."""
        swept = 0
        stack = [(root, what)]
        while stack:
            node, label = stack.pop()
            label = "%s/%s %r" % (label, node.get_role_name(), node.get_name())
            for part in (self.text, self.table, self.cell, self.value, self.action):
                part(node, label)
            self.alive(label)
            swept += 1
            stack.extend((child, label) for child in reversed(children(node)) if child)
        return swept


def timed_out(error):
    message = str(error).lower()
    return "noreply" in message or "timeout" in message or "did not receive a reply" in message


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="vkn-sweep-")
    with_game(program, folder, "xcb", run)


def run(game):
    app, window = game_on_bus(game)
    Atspi.set_timeout(GUARD_MS, GUARD_MS)
    board = wait_for("the board", lambda: find(window, Atspi.Role.TABLE, "игровое поле"))
    sweep = Sweep(game)
    counts = ["main window: %d objects" % sweep.tree(app, "game")]

    # A round between two players to its message: X takes the top row.
    for cell in (1, 4, 2, 5, 3):
        before = board.get_child_at_index(cell - 1).get_name()
        press(board.get_child_at_index(cell - 1))
        if cell != 3:
            wait_for("cell %d taken" % cell,
                     lambda: board.get_child_at_index(cell - 1).get_name() != before)
    message = wait_for("the message",
                       lambda: find(app, Atspi.Role.DIALOG) or find(app, Atspi.Role.ALERT))
    counts.append("message: %d objects" % sweep.tree(message, "message"))
    press(find(message, Atspi.Role.PUSH_BUTTON))
    wait_for("the message to close",
             lambda: find(app, Atspi.Role.DIALOG) is None and find(app, Atspi.Role.ALERT) is None)
    sweep.alive("the message")

    # Last, the records window over the main one (modal, closed by its
    # frame only).
    press(find(window, Atspi.Role.PUSH_BUTTON, "таблица рекордов"))
    records = wait_for("the records window", lambda: find(app, Atspi.Role.TABLE, "таблица рекордов"))
    dialog = records
    while dialog.get_role() not in (Atspi.Role.DIALOG, Atspi.Role.FRAME, Atspi.Role.WINDOW):
        dialog = dialog.get_parent()
    counts.append("records: %d objects" % sweep.tree(dialog, "records"))
    print("answered %d requests; %s" % (sweep.requests, "; ".join(counts)))


if __name__ == "__main__":
    signal.alarm(160)  # the client's own watchdog
    try:
        main()
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        sys.exit(1)
