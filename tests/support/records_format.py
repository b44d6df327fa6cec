"""records.dat as the tests know it, written out afresh and independently of
the game's code: a run of 44-byte records, no header. A record is the length
byte L, 30 name bytes of which the first min(L, 30) are the name (UTF-8), a
filler byte, then wins, losses and draws as signed 32-bit little-endian
integers at bytes 32, 36 and 40; an incomplete last record is none.

The tests' Python reads it from here: sys.path gets this folder."""
import struct

RECORD_SIZE = 44
NAME_SIZE = 30
COUNTERS_AT = 32


def record(name, wins=0, losses=0, draws=0, length=None, junk=b"\0"):
    """One record. The name (text or bytes) goes in as its first 30 bytes;
    the length byte is theirs unless given; junk fills the name bytes past
    the length and the filler."""
    raw = name.encode("utf-8") if isinstance(name, str) else name
    body = raw[:NAME_SIZE].ljust(NAME_SIZE, junk)
    size = len(raw[:NAME_SIZE]) if length is None else length
    return bytes([size]) + body + junk + struct.pack("<iii", wins, losses, draws)


def records(data):
    """Every whole record of a file's bytes, as (name, wins, losses, draws)."""
    found = []
    for offset in range(0, len(data) - len(data) % RECORD_SIZE, RECORD_SIZE):
        length = min(NAME_SIZE, data[offset])
        name = data[offset + 1:offset + 1 + length].decode("utf-8", "replace")
        found.append((name,) + struct.unpack_from("<iii", data, offset + COUNTERS_AT))
    return found
