#!/usr/bin/env python3
"""A fuzz of the game over the accessibility bus (AT-SPI), with a fixed seed,
as any client may send: every method and property of every AT-SPI interface
to every object of the game (also interfaces an object does not have), with
arguments at and beyond the ends (offsets, indices, rows and columns, -1,
INT_MIN, INT_MAX, unknown coordinate and boundary types, huge lengths),
wrong argument types, unknown interfaces, methods, properties and objects,
and whole-tree walks with bad child indices; rounds are played meanwhile
(cells pressed, the message that ends a round read and closed), and the
records window is fuzzed last. Every request must be answered within a
bounded time while the game runs on, and every answer is checked: a reply
of the right form that agrees with the object's other answers, and for a
request out of range nothing (an error, the null object, -1, an empty text,
no extent).

Usage: atspi_fuzz.py PROGRAM [--seed N] [--requests N] [--record FILE]
       atspi_fuzz.py PROGRAM --replay FILE
(inside atspi-session.sh; the options also from $VKN_FUZZ). --record keeps
the requests sent; --replay sends them again, each to the object at the same
place, to any build, starting the game anew whenever one is lost, and counts
the requests answered, crashed and frozen."""

import argparse
import json
import os
import random
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_bus import (ATSPI, INT_MAX, INT_MIN, NULL, PREFIX, PROPERTIES, ROOT,  # noqa: E402
                       UINT_MAX, Bus)
from atspi_round import Failure, run, with_game  # noqa: E402
from gi.repository import GLib  # noqa: E402

SEED = 35
REQUESTS = 12000  # the fuzz's own requests; the facts its checks read come on top
GUARD = 10.0  # seconds an answer may take, however busy the machine
MESSAGE_REQUESTS = 300  # to the message that ends a round, with the main window

# Each interface's methods (the types of their arguments) and properties, as
# AT-SPI defines them. Where a method or property is marked optional, Qt's
# bridge may not have it: an error is an answer too.
METHODS = {
    "Accessible": {"GetChildAtIndex": "i", "GetChildren": "", "GetIndexInParent": "",
                   "GetRelationSet": "", "GetRole": "", "GetRoleName": "",
                   "GetLocalizedRoleName": "", "GetState": "", "GetAttributes": "",
                   "GetApplication": "", "GetInterfaces": ""},
    "Action": {"GetDescription": "i", "GetName": "i", "GetLocalizedName": "i",
               "GetKeyBinding": "i", "GetActions": "", "DoAction": "i"},
    "Application": {"GetLocale": "u", "GetApplicationBusAddress": "",
                    "RegisterEventListener": "s", "DeregisterEventListener": "s"},
    "Component": {"Contains": "iiu", "GetAccessibleAtPoint": "iiu", "GetExtents": "u",
                  "GetPosition": "u", "GetSize": "", "GetLayer": "", "GetMDIZOrder": "",
                  "GrabFocus": "", "GetAlpha": "", "SetExtents": "iiiiu", "SetPosition": "iiu",
                  "SetSize": "ii", "ScrollTo": "u", "ScrollToPoint": "uii"},
    "EditableText": {"SetTextContents": "s", "InsertText": "isi", "CopyText": "ii",
                     "CutText": "ii", "DeleteText": "ii", "PasteText": "i"},
    "Selection": {"GetSelectedChild": "i", "SelectChild": "i", "DeselectSelectedChild": "i",
                  "IsChildSelected": "i", "SelectAll": "", "ClearSelection": "",
                  "DeselectChild": "i"},
    "Table": {"GetAccessibleAt": "ii", "GetIndexAt": "ii", "GetRowAtIndex": "i",
              "GetColumnAtIndex": "i", "GetRowDescription": "i", "GetColumnDescription": "i",
              "GetRowExtentAt": "ii", "GetColumnExtentAt": "ii", "GetRowHeader": "i",
              "GetColumnHeader": "i", "GetSelectedRows": "", "GetSelectedColumns": "",
              "IsRowSelected": "i", "IsColumnSelected": "i", "IsSelected": "ii",
              "AddRowSelection": "i", "AddColumnSelection": "i", "RemoveRowSelection": "i",
              "RemoveColumnSelection": "i", "GetRowColumnExtentsAtIndex": "i"},
    "TableCell": {"GetRowColumnSpan": "", "GetColumnHeaderCells": "", "GetRowHeaderCells": ""},
    "Text": {"GetStringAtOffset": "iu", "GetText": "ii", "SetCaretOffset": "i",
             "GetTextBeforeOffset": "iu", "GetTextAtOffset": "iu", "GetTextAfterOffset": "iu",
             "GetCharacterAtOffset": "i", "GetAttributeValue": "is", "GetAttributes": "i",
             "GetDefaultAttributes": "", "GetCharacterExtents": "iu", "GetOffsetAtPoint": "iiu",
             "GetNSelections": "", "GetSelection": "i", "AddSelection": "ii",
             "RemoveSelection": "i", "SetSelection": "iii", "GetRangeExtents": "iiu",
             "GetBoundedRanges": "iiiiuuu", "GetAttributeRun": "ib",
             "GetDefaultAttributeSet": "", "ScrollSubstringTo": "iiu",
             "ScrollSubstringToPoint": "iiuii"},
    "Value": {},
}
PROPERTY_TYPES = {
    "Accessible": {"Name": "s", "Description": "s", "Parent": "(so)", "ChildCount": "i",
                   "Locale": "s", "AccessibleId": "s", "HelpText": "s"},
    "Action": {"NActions": "i"},
    "Application": {"ToolkitName": "s", "Version": "s", "AtspiVersion": "s", "Id": "i"},
    "Component": {}, "EditableText": {},
    "Selection": {"NSelectedChildren": "i"},
    "Table": {"NRows": "i", "NColumns": "i", "Caption": "(so)", "Summary": "(so)",
              "NSelectedRows": "i", "NSelectedColumns": "i"},
    "TableCell": {"ColumnSpan": "i", "Position": "(ii)", "RowSpan": "i", "Table": "(so)"},
    "Text": {"CharacterCount": "i", "CaretOffset": "i"},
    "Value": {"MinimumValue": "d", "MaximumValue": "d", "MinimumIncrement": "d",
              "CurrentValue": "d", "Text": "s"},
}
# The kind of each argument, by method, else by interface.
KINDS = {
    "Accessible": "child", "Action": "action", "Action.DoAction": "press",
    "Application.GetLocale": "type", "Application": "word",
    "Component.Contains": "point point coordinates",
    "Component.GetAccessibleAtPoint": "point point coordinates",
    "Component.GetExtents": "coordinates", "Component.GetPosition": "coordinates",
    "Component.SetExtents": "point point point point coordinates",
    "Component.SetPosition": "point point coordinates", "Component.SetSize": "point point",
    "Component.ScrollTo": "type", "Component.ScrollToPoint": "type point point",
    "EditableText.SetTextContents": "word", "EditableText.InsertText": "offset word length",
    "EditableText": "offset offset", "EditableText.PasteText": "offset",
    "Selection": "child", "Selection.GetSelectedChild": "selection",
    "Selection.DeselectSelectedChild": "selection",
    "Table": "row", "Table.GetAccessibleAt": "row column", "Table.GetIndexAt": "row column",
    "Table.GetRowExtentAt": "row column", "Table.GetColumnExtentAt": "row column",
    "Table.IsSelected": "row column", "Table.GetRowAtIndex": "child",
    "Table.GetColumnAtIndex": "child", "Table.GetRowColumnExtentsAtIndex": "child",
    "Table.GetColumnDescription": "column", "Table.GetColumnHeader": "column",
    "Table.IsColumnSelected": "column", "Table.AddColumnSelection": "column",
    "Table.RemoveColumnSelection": "column",
    "Text": "offset", "Text.GetText": "offset offset",
    "Text.GetStringAtOffset": "offset granularity",
    "Text.GetTextBeforeOffset": "offset boundary", "Text.GetTextAtOffset": "offset boundary",
    "Text.GetTextAfterOffset": "offset boundary", "Text.GetAttributeValue": "offset word",
    "Text.GetCharacterExtents": "offset coordinates",
    "Text.GetOffsetAtPoint": "point point coordinates", "Text.GetSelection": "selection",
    "Text.AddSelection": "offset offset", "Text.RemoveSelection": "selection",
    "Text.SetSelection": "selection offset offset",
    "Text.GetRangeExtents": "offset offset coordinates",
    "Text.GetBoundedRanges": "point point point point coordinates type type",
    "Text.GetAttributeRun": "offset bool", "Text.ScrollSubstringTo": "offset offset type",
    "Text.ScrollSubstringToPoint": "offset offset coordinates point point",
}


def kinds_of(interface, member):
    if not METHODS[interface][member]:
        return ""
    return KINDS.get("%s.%s" % (interface, member)) or KINDS[interface]


# Each method's kinds fit its arguments.
for _interface, _methods in METHODS.items():
    for _member, _signature in _methods.items():
        assert len(kinds_of(_interface, _member).split()) == len(_signature), (_interface, _member)

OPTIONAL = {"Accessible.Locale", "Accessible.AccessibleId", "Accessible.HelpText",
            "Application.AtspiVersion", "Value.Text", "Action.GetLocalizedName",
            "Application.GetApplicationBusAddress", "Application.RegisterEventListener",
            "Application.DeregisterEventListener", "Component.ScrollTo",
            "Component.ScrollToPoint", "Text.GetStringAtOffset", "Text.ScrollSubstringTo",
            "Text.ScrollSubstringToPoint", "Selection.SelectAll", "Selection.ClearSelection"}
# Each kind of request: every method, property and GetAll of each
# interface, wrong signatures, what no object has. Each object gets each
# kind once; further requests are drawn at random, methods most often.
EVERY_REQUEST = sorted(
    [("method", i, m) for i in METHODS for m in METHODS[i]] +
    [("property", i, p) for i in PROPERTY_TYPES for p in list(PROPERTY_TYPES[i]) + ["Nothing"]] +
    [("getall", i, "") for i in list(PROPERTY_TYPES) + ["org.freedesktop.DBus.Properties"]] +
    [("signature", "", ""), ("foreign", "", "")])
RANDOM_REQUESTS = ([r for r in EVERY_REQUEST if r[0] == "method"] * 4 +
                   [r for r in EVERY_REQUEST if r[0] != "method"] + [("signature", "", "")] * 8 +
                   [("foreign", "", "")] * 8)
# What no object of the game has: each request to them is refused.
FOREIGN = ["org.a11y.atspi.Collection", "org.a11y.atspi.Image", "org.a11y.atspi.Document",
           "org.a11y.atspi.Hypertext", "org.a11y.atspi.Hyperlink", "org.a11y.atspi.Socket",
           "org.example.Nothing"]
BAD_PATHS = [PREFIX + "0", PREFIX + "1", PREFIX + str(INT_MAX), PREFIX + str(UINT_MAX),
             PREFIX + "4294967296", PREFIX + "00", PREFIX + "abc", ROOT + "/1",
             PREFIX + "2147483648/0", "/org/a11y/atspi/accessible", NULL, "/"]
WORDS = ["", "a", "X", "0", "Ура", "Игрок 3", "\t", "%s%n", "ЁЁЁЁЁЁЁЁЁЁ" * 3, "x" * 5000]
DOUBLES = [0.0, -1.0, 1.0, 0.5, 1e308, -1e308, float("inf"), float("-inf"), float("nan"), 7.0]


def fits(value, signature):
    """Whether an unpacked D-Bus value is of the type signature names."""
    simple = {"s": str, "i": int, "u": int, "d": float, "b": bool}
    if signature in simple:
        return isinstance(value, simple[signature]) and (signature == "b" or
                                                         not isinstance(value, bool))
    inner = signature[1:-1]
    return (isinstance(value, tuple) and len(value) == len(inner) and
            all(fits(v, c if c != "o" else "s") for v, c in zip(value, inner)))


def one_line(text):
    text = text.replace("\r\n", " ")
    for breaking in "\t\n\v\f\r\x85\u2028\u2029":
        text = text.replace(breaking, " ")
    return text


class Wrong(Failure):
    """An answer that is no answer to the request."""


class Node:
    """An object of the game and what it says of itself, read afresh."""

    def __init__(self, path):
        self.path = path
        self.interfaces = set()
        self.children = 0
        self.role = ""
        self.name = ""
        self.text = None
        self.actions = 0
        self.rows = self.columns = 0

    def label(self):
        return "%s %r (%s)" % (self.role, self.name, self.path.rsplit("/", 1)[-1])


def edges(count, rng):
    """Indices or offsets to try against count things: at and beyond both
    ends, the extremes, and one at random."""
    return [-1, 0, count - 1, count, count + 1, INT_MIN, INT_MAX, -2,
            rng.randint(-3, count + 3)]


class Fuzz:
    def __init__(self, game, rng, log=None):
        self.game = game
        self.rng = rng
        self.log = log  # the requests sent, for a replay
        self.bus = Bus(game.pid)
        self.locators = {ROOT: []}  # by path: the child indices that lead to it from the root
        self.sent = 0
        self.rounds = 0
        self.slowest = 0.0  # seconds, the longest an answer took
        self.todo = {}  # by path: the kinds of request not yet sent to it
        self.covered = set()

    # -- sending -------------------------------------------------------------

    def ask(self, path, interface, member, signature="", arguments=()):
        """One request; its answer, once the game has been seen alive."""
        self.sent += 1
        if self.log is not None:
            self.log.append(record(self.locators.get(path, path), interface, member, signature,
                                   arguments))
        answer = self.bus.call(path, interface, member, signature, arguments, GUARD)
        self.slowest = max(self.slowest, answer.seconds)
        if answer.kind in ("gone", "timeout"):
            kind = "crashed" if answer.kind == "gone" or self.game.poll() is not None else "froze"
            raise Failure("the game %s on %s.%s%r on %s" % (kind, interface, member,
                                                           tuple(arguments), path))
        return answer

    def fact(self, path, interface, member, signature="", arguments=()):
        """A request whose answer the checks build on: a reply or nothing."""
        answer = self.ask(path, interface, member, signature, arguments)
        return answer.values if answer.kind == "reply" else None

    def prop(self, path, interface, name):
        values = self.fact(path, PROPERTIES, "Get", "ss", (ATSPI + interface, name))
        return values[0] if values else None

    # -- the tree ------------------------------------------------------------

    def node(self, path):
        node = Node(path)
        interfaces = self.fact(path, ATSPI + "Accessible", "GetInterfaces")
        if interfaces is None:
            return None
        node.interfaces = {i[len(ATSPI):] for i in interfaces[0] if i.startswith(ATSPI)}
        node.children = self.prop(path, "Accessible", "ChildCount") or 0
        node.role = (self.fact(path, ATSPI + "Accessible", "GetRoleName") or ("",))[0]
        node.name = self.prop(path, "Accessible", "Name") or ""
        if "Text" in node.interfaces:
            node.text = (self.fact(path, ATSPI + "Text", "GetText", "ii", (0, -1)) or ("",))[0]
        if "Action" in node.interfaces:
            node.actions = self.prop(path, "Action", "NActions") or 0
        if "Table" in node.interfaces:
            node.rows = self.prop(path, "Table", "NRows") or 0
            node.columns = self.prop(path, "Table", "NColumns") or 0
        return node

    def walk(self, top=ROOT):
        """Every object below top, through GetChildAtIndex with each index and
        those just outside; each child's parent and index agree."""
        nodes = []
        stack = [top]
        while stack:
            path = stack.pop()
            node = self.node(path)
            if node is None:
                continue
            nodes.append(node)
            for index in edges(node.children, self.rng):
                got = self.fact(path, ATSPI + "Accessible", "GetChildAtIndex", "i", (index,))
                inside = 0 <= index < node.children
                if inside and (got is None or got[0][1] == NULL):
                    raise Wrong("%s has no child %d of %d" % (node.label(), index, node.children))
                if not inside and got is not None and got[0][1] != NULL:
                    raise Wrong("%s gives a child at %d of %d" % (node.label(), index,
                                                                   node.children))
            children = self.fact(path, ATSPI + "Accessible", "GetChildren") or ([],)
            if len(children[0]) != node.children:
                raise Wrong("%s lists %d children of %d" % (node.label(), len(children[0]),
                                                             node.children))
            for index, (_, child) in enumerate(children[0]):
                self.locators[child] = self.locators.get(path, [path]) + [index]
                if child == NULL:
                    raise Wrong("%s lists the null object" % node.label())
                parent = self.prop(child, "Accessible", "Parent")
                place = self.fact(child, ATSPI + "Accessible", "GetIndexInParent")
                if parent is None or parent[1] != path or place != (index,):
                    raise Wrong("child %d of %s gives parent %r, index %r" %
                                (index, node.label(), parent, place))
            stack.extend(reversed([child for _, child in children[0]]))
        return nodes

    # -- the game ------------------------------------------------------------

    def find(self, nodes, role, name=None):
        for node in nodes:
            if node.role == role and (name is None or node.name == name):
                return node
        return None

    def board(self, nodes):
        """The board: the table of three rows and three columns."""
        for node in nodes:
            if node.role == "table" and (node.rows, node.columns) == (3, 3):
                return node
        raise Failure("no board among %d objects" % len(nodes))

    def cells(self, board):
        return [self.fact(board.path, ATSPI + "Accessible", "GetChildAtIndex", "i", (i,))[0][1]
                for i in range(9)]

    def names(self, paths):
        return [self.prop(path, "Accessible", "Name") for path in paths]

    def dialog(self):
        for node in self.walk_top():
            if node.role == "dialog" or node.role.startswith("alert"):
                return node
        return None

    def walk_top(self):
        """The application's windows, without their insides."""
        top = []
        for index in range(self.prop(ROOT, "Accessible", "ChildCount") or 0):
            got = self.fact(ROOT, ATSPI + "Accessible", "GetChildAtIndex", "i", (index,))
            if got and got[0][1] != NULL:
                self.locators[got[0][1]] = [index]
                node = self.node(got[0][1])
                if node:
                    top.append(node)
        return top

    def press(self, path):
        """The object's first action, its press."""
        answer = self.ask(path, ATSPI + "Action", "DoAction", "i", (0,))
        if answer.kind != "reply":
            raise Failure("the press on %s was refused: %s" % (path, answer.error))

    def wait(self, what, condition):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            got = condition()
            if got:
                return got
            time.sleep(0.05)
        raise Failure("timed out waiting for %s" % what)

    def move(self, cells, cell):
        """Presses the cell (1 to 9): its name changes with its mark. The press
        comes before the game handles the next request; a first press may
        only close a menu a request opened."""
        path = cells[cell - 1]
        before = self.prop(path, "Accessible", "Name")
        for _ in range(3):
            self.press(path)
            if self.prop(path, "Accessible", "Name") != before:
                return
        raise Failure("cell %d took no mark (%r)" % (cell, before))

    def end_round(self, nodes, cells, empty):
        """The round's message: fuzzed with the rest, then closed; the board is
        cleared after it."""
        message = self.wait("the message", self.dialog)
        inside = self.walk(message.path)
        self.fuzz_nodes(inside + nodes, MESSAGE_REQUESTS)
        button = self.find(inside, "push button")
        self.press(button.path)
        self.wait("the message to close", lambda: self.dialog() is None)
        self.wait("the cleared board", lambda: self.names(cells) == empty)
        self.rounds += 1

    # -- the requests --------------------------------------------------------

    def fuzz_nodes(self, nodes, count):
        """count requests to the nodes, at least one of each kind to each node
        first (in an order of the seed's)."""
        pending = [(node, item) for node in nodes
                   for item in self.todo.setdefault(node.path, set(EVERY_REQUEST))]
        pending.sort(key=lambda entry: (entry[0].path, entry[1]))
        self.rng.shuffle(pending)
        for step in range(max(count, len(pending))):
            if pending:
                node, item = pending.pop()
                self.todo[node.path].discard(item)
                self.covered.add((node.path, item))
            else:
                node, item = self.rng.choice(nodes), None
            try:
                self.request(node, item)
            except Wrong as wrong:
                raise Failure("wrong answer from %s: %s" % (node.label(), wrong))

    def request(self, node, item=None):
        """The request item names (kind, interface, member), else one at
        random."""
        kind, interface, member = item or self.rng.choice(RANDOM_REQUESTS)
        if kind == "method":
            return self.method(node, interface, member)
        if kind == "property":
            return self.property(node, interface, member)
        if kind == "getall":
            return self.get_all(node, interface)
        if kind == "signature":
            return self.bad_signature(node)
        return self.foreign(node)

    def refused(self, answer, what):
        if answer.kind != "error":
            raise Wrong("%s answered %r, not refused" % (what, answer))

    def method(self, node, interface, member):
        name = "%s.%s" % (interface, member)
        if interface not in node.interfaces and interface != "Component":
            args = self.arguments(node, interface, member)
            answer = self.ask(node.path, ATSPI + interface, member, METHODS[interface][member],
                              args)
            return self.refused(answer, "%s%r on an object without %s" % (name, args, interface))
        check = getattr(self, "check_" + interface.lower(), None)
        if interface in ("Text", "EditableText"):
            # Read afresh: a box's text changes with the round (the score).
            node.text = (self.fact(node.path, ATSPI + "Text", "GetText", "ii", (0, -1)) or
                         ("",))[0]
        args = self.arguments(node, interface, member)
        answer = self.ask(node.path, ATSPI + interface, member, METHODS[interface][member], args)
        if answer.kind == "error":
            if name in OPTIONAL or (interface == "Component" and
                                    "Component" not in node.interfaces):
                return None
        if check:
            check(node, member, args, answer)

    # Arguments: mostly edges of what the object holds, some at random.
    def arguments(self, node, interface, member):
        rng = self.rng
        kinds = kinds_of(interface, member)
        counts = {"offset": len(node.text or ""), "child": node.children, "row": node.rows,
                  "column": node.columns, "action": node.actions, "selection": 1}
        values = []
        for kind in kinds.split():
            if kind in counts:
                values.append(rng.choice(edges(counts[kind], rng)))
            elif kind == "press":
                # Only presses with nothing behind them: the others play, or
                # end the game ("Выход").
                values.append(rng.choice([-1, node.actions, node.actions + 1, INT_MIN, INT_MAX]))
            elif kind == "point":
                values.append(rng.choice([INT_MIN, INT_MAX, -1, 0, 100, 400, 700]))
            elif kind in ("coordinates", "boundary", "granularity", "type"):
                values.append(rng.choice([0, 1, 2, 3, 4, 5, 6, 7, 100, UINT_MAX]))
            elif kind == "length":
                values.append(rng.choice([-1, 0, 1, 3, 1708990739, INT_MAX, INT_MIN]))
            elif kind == "word":
                values.append(rng.choice(WORDS))
            elif kind == "bool":
                values.append(rng.choice([True, False]))
            else:
                raise Failure("no argument of kind %s" % kind)
        return tuple(values)

    # -- checks, by interface ------------------------------------------------

    def check_accessible(self, node, member, args, answer):
        values = self.reply(answer, member)
        if member == "GetChildAtIndex":
            inside = 0 <= args[0] < node.children
            if inside == (values[0][1] == NULL):
                raise Wrong("GetChildAtIndex(%d) of %d children gave %r" %
                            (args[0], node.children, values[0]))
        elif member == "GetChildren" and len(values[0]) != node.children:
            raise Wrong("GetChildren gave %d of %d" % (len(values[0]), node.children))
        elif member == "GetInterfaces" and ATSPI + "Accessible" not in values[0]:
            raise Wrong("GetInterfaces lacks Accessible: %r" % (values[0],))
        elif member == "GetState" and len(values[0]) != 2:
            raise Wrong("GetState gave %r" % (values[0],))

    def check_action(self, node, member, args, answer):
        inside = bool(args) and 0 <= args[0] < node.actions
        if member in ("GetName", "GetDescription", "GetKeyBinding", "GetLocalizedName",
                      "DoAction"):
            if not inside:
                if answer.kind == "reply" and answer.values not in ((False,), ("",)):
                    raise Wrong("%s(%d) of %d actions gave %r" % (member, args[0], node.actions,
                                                                 answer))
                return
            values = self.reply(answer, member)
            if member == "GetName" and not values[0]:
                raise Wrong("action %d has no name" % args[0])
        elif member == "GetActions":
            values = self.reply(answer, member)
            if len(values[0]) != node.actions:
                raise Wrong("GetActions gave %d of %d" % (len(values[0]), node.actions))

    def check_application(self, node, member, args, answer):
        if answer.kind != "error":
            self.reply(answer, member)

    def check_component(self, node, member, args, answer):
        if answer.kind == "error":
            coordinates = {"Contains": 2, "GetAccessibleAtPoint": 2, "GetExtents": 0,
                           "GetPosition": 0}
            if member in coordinates and args[coordinates[member]] > 2:
                return  # not a coordinate type
            raise Wrong("%s%r refused: %s" % (member, args, answer.error))
        values = answer.values
        if member in ("GetExtents", "GetSize"):
            size = values[0][2:] if member == "GetExtents" else values
            if size[0] < 0 or size[1] < 0:
                raise Wrong("%s gave %r" % (member, values))
        elif member == "GetAccessibleAtPoint" and values[0][1] != NULL:
            if self.fact(values[0][1], ATSPI + "Accessible", "GetRole") is None:
                raise Wrong("GetAccessibleAtPoint gave a dead object %r" % (values[0],))
        elif member in ("SetExtents", "SetPosition", "SetSize") and values != (False,):
            raise Wrong("%s gave %r" % (member, values))
        elif member == "GetAlpha" and not 0.0 <= values[0] <= 1.0:
            raise Wrong("GetAlpha gave %r" % (values,))

    def check_text(self, node, member, args, answer):
        text = node.text
        n = len(text)
        if member in ("GetNSelections", "GetDefaultAttributes", "GetDefaultAttributeSet",
                      "GetBoundedRanges", "GetAttributeValue"):
            self.reply(answer, member)
            return
        coordinates = {"GetCharacterExtents": 1, "GetOffsetAtPoint": 2, "GetRangeExtents": 2}
        if member in coordinates and args[coordinates[member]] > 2:
            return  # an unknown coordinate type: any answer
        if member in ("GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset",
                      "GetStringAtOffset") and args[1] > (6 if member != "GetStringAtOffset"
                                                           else 4):
            return  # an unknown boundary type: any answer
        if answer.kind == "error":
            if member in ("SetCaretOffset", "SetSelection", "AddSelection", "RemoveSelection",
                          "GetSelection", "GetAttributes", "GetAttributeRun"):
                return
            raise Wrong("%s%r refused: %s" % (member, args, answer.error))
        values = answer.values
        if member == "GetText":
            start, end = args
            stop = n if end < 0 or end > n else end
            clamped = text[max(0, min(start, stop)):stop]
            inside = 0 <= start <= n and (end == -1 or start <= end <= n)
            if values[0] != clamped and (inside or values[0] != ""):
                raise Wrong("GetText(%d, %d) of %r gave %r" % (start, end, text, values[0]))
        elif member in ("GetTextBeforeOffset", "GetTextAtOffset", "GetTextAfterOffset",
                        "GetStringAtOffset"):
            piece, start, end = values
            offset, boundary = args
            if 0 <= start <= end <= n:
                if piece != text[start:end]:
                    raise Wrong("%s%r of %r gave %r" % (member, args, text, values))
            elif piece != "":
                raise Wrong("%s%r of %r gave %r" % (member, args, text, values))
            # -2 is the caret, in Qt's convention (IAccessible2's).
            if not -2 <= offset <= n and piece != "":
                raise Wrong("%s%r beyond %r gave %r" % (member, args, text, values))
            if (member == "GetTextAtOffset" and boundary == 0 and 0 <= offset < n and
                    (piece, start, end) != (text[offset], offset, offset + 1)):
                raise Wrong("%s%r of %r gave %r" % (member, args, text, values))
        elif member == "GetCharacterAtOffset":
            expected = ord(text[args[0]]) if 0 <= args[0] < n else 0
            if values[0] != expected and not (expected == 0 and values[0] == -1):
                raise Wrong("GetCharacterAtOffset(%d) of %r gave %r" % (args[0], text, values))
        elif member in ("GetCharacterExtents", "GetRangeExtents"):
            x, y, width, height = values
            if width < 0 or height < 0:
                raise Wrong("%s%r gave %r" % (member, args, values))
            if member == "GetCharacterExtents":
                empty = not 0 <= args[0] < n
            else:
                start = max(0, min(args[0], n))
                end = n if args[1] == -1 else max(0, min(args[1], n))
                empty = end <= start
            if empty and (width, height) != (0, 0):
                raise Wrong("%s%r of %r gave %r" % (member, args, text, values))
        elif member == "GetOffsetAtPoint" and not -1 <= values[0] <= n:
            raise Wrong("GetOffsetAtPoint%r gave %r" % (args, values))
        elif member == "GetSelection":
            start, end = values
            if not 0 <= start <= end <= n:
                raise Wrong("GetSelection(%d) of %r gave %r" % (args[0], text, values))
        elif member in ("GetAttributes", "GetAttributeRun"):
            start, end = values[1], values[2]
            inside = 0 <= args[0] <= n
            if (inside and not 0 <= start <= args[0] <= end <= n or
                    not inside and (start, end) != (-1, -1) and not 0 <= start <= end <= n):
                raise Wrong("%s%r of %r gave %r" % (member, args, text, values))
        elif member == "SetCaretOffset":
            caret = self.prop(node.path, "Text", "CaretOffset")
            if caret is None or not 0 <= caret <= n:
                raise Wrong("the caret at %r after SetCaretOffset(%d) of %r" % (caret, args[0],
                                                                                text))

    def check_editabletext(self, node, member, args, answer):
        old = node.text
        if answer.kind == "error":
            raise Wrong("%s%r refused: %s" % (member, args, answer.error))
        now = self.fact(node.path, ATSPI + "Text", "GetText", "ii", (0, -1))
        now = now[0] if now else None
        n = len(old)

        def clamp(value):
            return max(0, min(value, n))

        allowed = {old}
        if member == "SetTextContents":
            allowed.add(args[0])
        elif member == "InsertText":
            position = clamp(args[0])
            allowed.add(old[:position] + args[1][:max(0, min(args[2], len(args[1])))] +
                        old[position:])
        elif member in ("DeleteText", "CutText"):
            start = clamp(args[0])
            allowed.add(old[:start] + old[max(start, clamp(args[1])):])
            if args[1] == -1:
                allowed.add(old[:start])
        elif member == "PasteText":
            allowed.add(now)  # the clipboard's text, wherever it came from
        # A name is one line: a tab or line break a box takes becomes a space.
        allowed |= {one_line(text) for text in allowed}
        if now not in allowed:
            raise Wrong("%s%r on %r left %r" % (member, args, old, now))
        if now != old:
            # Back to the player's name: the rounds go on with it.
            self.ask(node.path, ATSPI + "EditableText", "SetTextContents", "s", (old,))
            back = self.fact(node.path, ATSPI + "Text", "GetText", "ii", (0, -1))
            if not back or back[0] != old:
                raise Wrong("SetTextContents(%r) left %r" % (old, back))

    def check_selection(self, node, member, args, answer):
        values = self.reply(answer, member)
        if args and not 0 <= args[0] < node.children:
            if values[0] not in (False, ("", NULL)) and not (isinstance(values[0], tuple) and
                                                             values[0][1] == NULL):
                raise Wrong("%s(%d) of %d children gave %r" % (member, args[0], node.children,
                                                              values))

    def check_tablecell(self, node, member, args, answer):
        if answer.kind == "reply" and member != "GetRowColumnSpan":
            for _, path in answer.values[0]:
                if path == NULL:
                    raise Wrong("%s lists the null object" % member)

    def check_table(self, node, member, args, answer):
        values = self.reply(answer, member)
        rows, columns = node.rows, node.columns
        if member in ("GetAccessibleAt", "GetIndexAt", "GetRowExtentAt", "GetColumnExtentAt",
                      "IsSelected"):
            row, column = args
            inside = 0 <= row < rows and 0 <= column < columns
            value = values[0]
            if member == "GetAccessibleAt":
                got = value[1] != NULL
            elif member == "GetIndexAt":
                got = value != -1
                if got and not 0 <= value < node.children:
                    raise Wrong("GetIndexAt%r gave %d of %d children" % (args, value,
                                                                         node.children))
            elif member == "IsSelected":
                got = None if value is False else True
            else:
                got = value != 0
                if value < 0:
                    raise Wrong("%s%r gave %r" % (member, args, values))
            if got is not None and got != inside:
                raise Wrong("%s%r of a %dx%d table gave %r" % (member, args, rows, columns,
                                                              values))
            if member == "GetIndexAt" and inside:
                cell = self.fact(node.path, ATSPI + "Table", "GetAccessibleAt", "ii", args)
                child = self.fact(node.path, ATSPI + "Accessible", "GetChildAtIndex", "i",
                                  (value,))
                if not cell or not child or cell[0][1] != child[0][1]:
                    raise Wrong("GetIndexAt%r gave %d, child %r, cell %r" % (args, value, child,
                                                                            cell))
        elif member in ("GetRowAtIndex", "GetColumnAtIndex", "GetRowColumnExtentsAtIndex"):
            index = args[0]
            inside = 0 <= index < node.children
            if member == "GetRowColumnExtentsAtIndex":
                success, row, column = values[0], values[1], values[2]
                if success and not (inside and 0 <= row < rows and 0 <= column < columns):
                    raise Wrong("%s(%d) gave %r" % (member, index, values))
            else:
                limit = rows if member == "GetRowAtIndex" else columns
                if not inside and values[0] != -1 or not -1 <= values[0] < limit:
                    raise Wrong("%s(%d) of %d children gave %r" % (member, index,
                                                                   node.children, values))
        elif member in ("GetRowDescription", "GetColumnDescription", "GetRowHeader",
                        "GetColumnHeader", "IsRowSelected", "IsColumnSelected"):
            limit = rows if "Row" in member else columns
            if not 0 <= args[0] < limit:
                value = values[0]
                if value not in ("", False) and not (isinstance(value, tuple) and
                                                     value[1] == NULL):
                    raise Wrong("%s(%d) of %d gave %r" % (member, args[0], limit, values))
        elif member in ("GetSelectedRows", "GetSelectedColumns"):
            limit = rows if "Rows" in member else columns
            if any(not 0 <= i < limit for i in values[0]):
                raise Wrong("%s gave %r" % (member, values))

    def reply(self, answer, what):
        if answer.kind != "reply":
            raise Wrong("%s refused: %s" % (what, answer.error))
        return answer.values

    # -- properties ----------------------------------------------------------

    def property(self, node, interface, name):
        full = "%s.%s" % (interface, name)
        answer = self.ask(node.path, PROPERTIES, "Get", "ss", (ATSPI + interface, name))
        served = interface in node.interfaces and name in PROPERTY_TYPES[interface]
        if not served:
            return self.refused(answer, "Get(%s) on %s" % (full, "an object without it"))
        if answer.kind == "error":
            if full in OPTIONAL or interface == "TableCell":
                return
            raise Wrong("Get(%s) refused: %s" % (full, answer.error))
        value = answer.values[0]
        if not fits(value, PROPERTY_TYPES[interface][name]):
            raise Wrong("%s is %r" % (full, value))
        if interface == "Value":
            self.check_value(node)
        elif name in ("ChildCount", "NRows", "NColumns", "CharacterCount", "NActions") and \
                value < 0:
            raise Wrong("%s is %r" % (full, value))
        elif name == "Id":
            self.set_id(node, value)

    def check_value(self, node):
        def value(name):
            return self.prop(node.path, "Value", name)

        low, high = value("MinimumValue"), value("MaximumValue")
        new = self.rng.choice(DOUBLES)
        if self.rng.random() < 0.5:
            answer = self.ask(node.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Value", "CurrentValue", GLib.Variant("d", new)))
        else:
            answer = self.ask(node.path, ATSPI + "Value", "SetCurrentValue", "d", (new,))
        del answer  # a reply or an error: the value must stay in its range
        current = value("CurrentValue")
        if None in (low, high, current) or not low <= current <= high:
            raise Wrong("a value of %r in [%r, %r] after setting %r" % (current, low, high, new))

    def set_id(self, node, old):
        """Ids of the right type are taken, others refused."""
        for variant, taken in ((GLib.Variant("i", 3535), True), (GLib.Variant("d", 1.5), False),
                               (GLib.Variant("s", "x"), False), (GLib.Variant("u", 7), False)):
            answer = self.ask(node.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Application", "Id", variant))
            now = self.prop(node.path, "Application", "Id")
            if (answer.kind == "reply") != taken or now != (3535 if taken else old):
                raise Wrong("Set(Id, %s) answered %r, Id now %r" % (variant, answer, now))
            self.ask(node.path, PROPERTIES, "Set", "ssv",
                     (ATSPI + "Application", "Id", GLib.Variant("i", old)))
        for name in ("ToolkitName", "Version"):
            answer = self.ask(node.path, PROPERTIES, "Set", "ssv",
                              (ATSPI + "Application", name, GLib.Variant("s", "x")))
            self.refused(answer, "Set(%s)" % name)

    def get_all(self, node, interface):
        full = interface if "." in interface else ATSPI + interface
        answer = self.ask(node.path, PROPERTIES, "GetAll", "s", (full,))
        if interface not in PROPERTY_TYPES:
            return None
        if interface not in node.interfaces and interface != "Component":
            return self.refused(answer, "GetAll(%s) on an object without it" % interface)
        values = self.reply(answer, "GetAll(%s)" % interface)[0]
        for name, value in values.items():
            if name not in PROPERTY_TYPES[interface] or not fits(value,
                                                                 PROPERTY_TYPES[interface][name]):
                raise Wrong("GetAll(%s) has %s %r" % (interface, name, value))
            alone = self.prop(node.path, interface, name)
            if alone != value and not (name == "Parent" or name.endswith("Value")):
                raise Wrong("GetAll(%s) has %s %r, Get %r" % (interface, name, value, alone))
        for name in PROPERTY_TYPES[interface]:
            if name not in values and "%s.%s" % (interface, name) not in OPTIONAL and \
                    interface != "TableCell":
                raise Wrong("GetAll(%s) lacks %s" % (interface, name))

    # -- what no one should take ---------------------------------------------

    def bad_signature(self, node):
        interface = self.rng.choice([i for i in sorted(METHODS) if METHODS[i]])
        member = self.rng.choice(sorted(METHODS[interface]))
        signature = METHODS[interface][member]
        choice = self.rng.randrange(4)
        if choice == 0 and signature:
            signature, args = signature[:-1], self.plain(signature[:-1])
        elif choice == 1 or choice == 2 and not signature.strip("s"):
            signature, args = signature + "i", self.plain(signature + "i")
        elif choice == 2:
            signature = "s" * len(signature)
            args = tuple("x" for _ in signature)
        else:
            properties = self.rng.choice([("",), ("s", ATSPI + "Accessible"), ("ii", 1, 2),
                                          ("sss", ATSPI + "Accessible", "Name", "x")])
            member = self.rng.choice(["Get", "Set", "GetAll"])
            answer = self.ask(node.path, PROPERTIES, member, properties[0], properties[1:])
            wanted = {"Get": "ss", "Set": "ssv", "GetAll": "s"}[member]
            if properties[0] != wanted:
                self.refused(answer, "Properties.%s(%s)" % (member, properties[0]))
            return
        answer = self.ask(node.path, ATSPI + interface, member, signature, args)
        self.refused(answer, "%s.%s(%s)" % (interface, member, signature))

    def plain(self, signature):
        return tuple({"i": 0, "u": 0, "s": "", "b": False, "d": 0.0}[c] for c in signature)

    def foreign(self, node):
        choice = self.rng.randrange(4)
        if choice == 0:
            interface = self.rng.choice(FOREIGN)
            answer = self.ask(node.path, interface, "GetMatches")
            return self.refused(answer, "%s on %s" % (interface, node.label()))
        if choice == 1:
            interface = self.rng.choice(sorted(METHODS))
            answer = self.ask(node.path, ATSPI + interface, self.rng.choice(
                ["Nothing", "GetId", "SetId", "GetName", "GetChildCount", "GetNRows",
                 "SetCurrentValue", ""]) or "X")
            return self.refused(answer, "an unknown method of %s" % interface)
        if choice == 2:
            path = self.rng.choice(BAD_PATHS)
            answer = self.ask(path, ATSPI + "Accessible", "GetRole")
            return self.refused(answer, "GetRole on %s" % path)
        answer = self.ask(node.path, "org.freedesktop.DBus.Introspectable", "Introspect")
        if answer.kind != "reply" or "<node" not in answer.values[0]:
            raise Wrong("Introspect gave %r" % (answer,))



# The rounds played meanwhile, between two players: X takes the top row; a
# draw; 0 takes the top row.
ROUNDS = [(1, 4, 2, 5, 3), (1, 2, 3, 5, 4, 6, 8, 7, 9), (5, 1, 9, 3, 7, 2)]


def play(fuzz, requests):
    """The main window with the rounds played, the message of each round,
    then the records window; requests in all sum to about requests."""
    nodes = fuzz.walk()
    board = fuzz.board(nodes)
    cells = fuzz.cells(board)
    empty = fuzz.names(cells)
    moves = sum(len(cells_of_round) for cells_of_round in ROUNDS)
    every = max(1, requests // (moves + 2))
    for round_cells in ROUNDS:
        for cell in round_cells:
            fuzz.fuzz_nodes(nodes, every)
            fuzz.move(cells, cell)
        fuzz.end_round(nodes, cells, empty)
        nodes = fuzz.walk()
    window = fuzz.find(nodes, "frame", "ВельмоКрестикиНолики")
    trophy = fuzz.find(nodes, "push button", "таблица рекордов")
    fuzz.press(trophy.path)
    records = fuzz.wait("the records window", lambda: next(
        (n for n in fuzz.walk_top() if n.path != window.path and n.role in
         ("dialog", "frame", "window")), None))
    fuzz.fuzz_nodes(fuzz.walk(records.path), every * 2)


def record(at, interface, member, signature, arguments):
    """A request as the replay sends it again: its object by the child
    indices that lead to it (or its path), its arguments in JSON."""
    def plain(value):
        if isinstance(value, GLib.Variant):
            return {"variant": value.get_type_string(), "value": value.unpack()}
        if isinstance(value, float) and value != value:
            return {"nan": True}
        return value
    return {"at": at, "interface": interface, "member": member, "signature": signature,
            "arguments": [plain(value) for value in arguments]}


def replay(program, path, guard):
    """Sends the requests of a recorded run again, each to the object at the
    same place, and counts the answers: a game lost (crashed, or no answer
    within guard seconds) is started anew for the next request."""
    requests = [json.loads(line) for line in open(path, encoding="utf-8")]
    counts = {"answered": 0, "slow": 0, "crashed": 0, "froze": 0, "unanswered": 0}
    lost = {}
    position = [0]
    while position[0] < len(requests):
        def run(game):
            bus = Bus(game.pid)
            places = {}
            while position[0] < len(requests):
                request = requests[position[0]]
                position[0] += 1
                target = place(bus, places, request["at"])
                answer = bus.call(target, request["interface"], request["member"],
                                  request["signature"], [unplain(a) for a in request["arguments"]],
                                  guard)
                if answer.kind in ("reply", "error"):
                    counts["answered"] += 1
                    counts["slow"] += answer.seconds > 1.0
                    continue
                kind = "crashed" if answer.kind == "gone" or game.poll() is not None else "froze"
                if kind == "froze" and bus.call(ROOT, ATSPI + "Accessible", "GetRole",
                                                timeout=guard).kind == "reply":
                    kind = "unanswered"  # the game plays on
                counts[kind] += 1
                key = "%s %s.%s" % (kind, request["interface"].rsplit(".", 1)[-1],
                                    request["member"])
                lost[key] = lost.get(key, 0) + 1
                if kind != "unanswered":
                    return
        with_game(program, tempfile.mkdtemp(prefix="vkn-replay-"), "xcb", run)
    print("replayed %d requests: answered %d (%d in more than 1 s), never answered %d, "
          "crashed %d, froze %d" % (len(requests), counts["answered"], counts["slow"],
                                    counts["unanswered"], counts["crashed"], counts["froze"]))
    for key, count in sorted(lost.items(), key=lambda entry: -entry[1]):
        print("  %5d %s" % (count, key))


def place(bus, places, at):
    """The path of the object at the child indices at (or the path itself)."""
    if isinstance(at, str):
        return at
    key = tuple(at)
    if key not in places:
        path = ROOT if not at else place(bus, places, at[:-1])
        if at:
            got = bus.call(path, ATSPI + "Accessible", "GetChildAtIndex", "i", (at[-1],), 5.0)
            path = got.values[0][1] if got.kind == "reply" else NULL
        places[key] = path
    return places[key]


def unplain(value):
    if isinstance(value, dict):
        if value.get("nan"):
            return float("nan")
        return GLib.Variant(value["variant"], value["value"])
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=SEED)
    parser.add_argument("--requests", type=int, default=REQUESTS)
    parser.add_argument("--record", help="write the requests sent to this file")
    parser.add_argument("--replay", help="send the requests of this file again, and count")
    options = parser.parse_args(sys.argv[1:] + os.environ.get("VKN_FUZZ", "").split())
    program = os.path.abspath(options.program)
    if options.replay:
        signal.alarm(0)
        return replay(program, options.replay, 3.0)
    rng = random.Random(options.seed)
    started = time.monotonic()
    log = [] if options.record else None
    done = {}

    def run(game):
        fuzz = Fuzz(game, rng, log)
        play(fuzz, options.requests)
        if game.poll() is not None:
            raise Failure("the game ended (code %d)" % game.returncode)
        done["fuzz"] = fuzz

    try:
        with_game(program, tempfile.mkdtemp(prefix="vkn-fuzz-"), "xcb", run)
    finally:
        if log is not None:
            with open(options.record, "w", encoding="utf-8") as out:
                out.writelines(json.dumps(entry, ensure_ascii=False) + "\n" for entry in log)
    fuzz = done["fuzz"]
    print("seed %d: %d requests in %.0f s, each of %d kinds to each of %d objects, %d rounds "
          "played; every one answered (the slowest in %.2f s) and right" %
          (options.seed, fuzz.sent, time.monotonic() - started, len(EVERY_REQUEST),
           len(fuzz.todo), fuzz.rounds, fuzz.slowest))
    if fuzz.rounds < len(ROUNDS):
        raise Failure("only %d rounds were played" % fuzz.rounds)


if __name__ == "__main__":
    run(main)
