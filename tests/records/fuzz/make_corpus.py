#!/usr/bin/env python3
"""Writes the records fuzzer's seed corpus into corpus/: records files of a few
shapes, each behind the fuzzer's header (switches, spare room, number of
steps, length of the file) and followed by steps that book, read and reset."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "support"))
from records_format import record  # noqa: E402  (the tests' records, written out afresh)


# More switches, in the steps byte above its count.
NO_NOTES, RESERVE_GROWS, MOUNT = 0x08, 0x10, 0x20


def seed(switches, spare, contents, steps, more=0):
    # The fuzzer takes the count of steps modulo 8.
    assert len(steps) < 8, "a seed runs at most 7 steps"
    header = bytes([switches, spare, len(steps) | more]) + struct.pack("<H", len(contents))
    return header + contents + b"".join(steps)


# Steps: read a record, book (kind 1 + 8 * outcome, two name choices), reset,
# retry without waiting, toggle the lock, read every record, set the switches,
# keep the pending rounds in a file of their own.
READ = bytes([0, 1])
BOOK_WIN = bytes([1, 0, 1])  # "Игрок 1" beats "Игрок 2"
BOOK_SELF = bytes([1, 0, 0])  # "Игрок 1" against "Игрок 1": two new records of one name
BOOK_DRAW_FOUND = bytes([1 + 16, 0x80, 0x81])  # two names the file holds, a draw
BOOK_NEW = bytes([1 + 8, 0xC4]) + b"Zed!" + bytes([4])  # a typed name against a long one
RESET = bytes([2])
RETRY = bytes([3])
LOCK = bytes([4])
READ_ALL = bytes([5])
REFUSE_REPLACE = bytes([6, 1, 0])
KEEP = bytes([7])


def typed(name):
    raw = name.encode("utf-8")
    return bytes([0xC0 | len(raw)]) + raw


# U+FEFF inside a name and at its start: a character like any other.
BOOK_BOM = bytes([1]) + typed("A\ufeffB") + typed("\ufeffZ")

players = record("Игрок 1", 1, 0, 0) + record("Игрок 2", 0, 1, 0)
seeds = {
    "empty": seed(0, 0, b"", [BOOK_WIN, READ_ALL]),
    "no-file": seed(0x40, 0, b"", [BOOK_WIN, BOOK_WIN, READ_ALL]),
    "two-players": seed(0, 0, players, [BOOK_WIN, BOOK_DRAW_FOUND, READ_ALL]),
    "tail": seed(0, 0, players + b"tail", [BOOK_NEW, READ_ALL]),
    "damaged-names": seed(0, 0, record("x" * 30, 5, 6, 7, length=200, junk=b"\xff")
                          + record(b"\xd0", 2**31 - 1, -1, 0), [BOOK_DRAW_FOUND, READ, READ_ALL]),
    "folder-refuses": seed(0x01, 0, players, [BOOK_NEW, READ_ALL, RESET]),
    "replace-refused": seed(0x02, 0, players, [BOOK_WIN, REFUSE_REPLACE, BOOK_NEW, READ_ALL]),
    "hard-link": seed(0x04, 0, players, [BOOK_NEW, RESET, READ_ALL]),
    "leftover": seed(0x08, 0, players, [BOOK_WIN, READ_ALL]),
    "lock-held": seed(0x10, 0, players, [BOOK_WIN, RETRY, LOCK, BOOK_NEW, RETRY, READ_ALL]),
    "disk-full": seed(0x80 | 0x01, 44, players, [BOOK_NEW, BOOK_WIN, READ_ALL, RESET]),
    "blocks-replace": seed(0x20, 0, players * 3, [READ, BOOK_WIN, READ, READ_ALL]),
    "byte-order-mark": seed(0, 0, players, [BOOK_BOM, BOOK_BOM, READ_ALL]),
    "kept-rounds": seed(0x10, 0, players, [BOOK_WIN, BOOK_NEW, KEEP, LOCK, BOOK_DRAW_FOUND, READ_ALL]),
    "kept-twice-then-reset": seed(0x10, 0, players, [BOOK_WIN, KEEP, BOOK_NEW, KEEP, LOCK, RESET,
                                                     READ_ALL]),
    # A reset that fails on a nearly full disk once it has taken the kept
    # round over: the round waits in memory, is kept again and then booked.
    "kept-then-failed-reset": seed(0x80 | 0x04 | 0x02, 132, b"\0",
                                   [BOOK_SELF, KEEP, RESET, LOCK, KEEP, BOOK_WIN, READ_ALL]),
    # In place with a journal, on a disk with room for some journals only.
    "journal-full-disk": seed(0x80 | 0x04 | 0x02, 96, b"",
                              [BOOK_DRAW_FOUND, BOOK_DRAW_FOUND, BOOK_NEW, RETRY, READ_ALL]),
    "journal-hard-link": seed(0x04, 0, players * 2 + b"tail",
                              [BOOK_WIN, BOOK_NEW, BOOK_DRAW_FOUND, RESET, READ_ALL]),
    # Two players appended side by side, then a round of both, in place.
    "side-by-side-in-place": seed(0x04, 0, record("x"), [BOOK_WIN, BOOK_WIN, READ_ALL]),
    # A second name elsewhere where no notes are kept: nothing is written.
    "two-names-no-notes": seed(0x04, 0, players, [BOOK_WIN, RETRY, READ_ALL], NO_NOTES),
    # A journal beside the file: the replace refused, no notes kept.
    "journal-beside": seed(0x02, 0, players + b"tail", [BOOK_NEW, BOOK_WIN, RESET, READ_ALL],
                           NO_NOTES),
    "mount": seed(0, 0, players, [BOOK_NEW, RESET, BOOK_WIN, READ_ALL], MOUNT),
    # Room taken by growing the file, on a nearly full disk.
    "reserve-grows": seed(0x80 | 0x04, 100, players, [BOOK_NEW, BOOK_NEW, BOOK_WIN, READ_ALL],
                          RESERVE_GROWS),
    # Rounds kept twice, then booked in one update with this copy's own.
    "kept-in-order": seed(0x10, 0, players, [BOOK_NEW, KEEP, BOOK_BOM, KEEP, LOCK, BOOK_WIN,
                                             READ_ALL]),
    # Kept rounds where no journal can be made: they wait, this copy's go on.
    "kept-no-journal": seed(0x10 | 0x01, 0, players, [BOOK_NEW, KEEP, LOCK, BOOK_WIN, KEEP,
                                                      READ_ALL], NO_NOTES),
}
os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as out:
        out.write(data)
