"""Raw requests to the game over the accessibility bus (AT-SPI), as any D-Bus
client may send them: any interface, method, signature and argument, with
the answer told apart as a reply, an error, no answer within the time given,
or the game gone."""

import os
import time

from gi.repository import Gio, GLib

ROOT = "/org/a11y/atspi/accessible/root"
NULL = "/org/a11y/atspi/null"
PREFIX = "/org/a11y/atspi/accessible/"
ATSPI = "org.a11y.atspi."
PROPERTIES = "org.freedesktop.DBus.Properties"
INT_MIN = -2 ** 31
INT_MAX = 2 ** 31 - 1
UINT_MAX = 2 ** 32 - 1


class Answer:
    """What came back: kind is "reply" (values: the reply's values),
    "error" (error: its D-Bus name), "timeout" or "gone"."""

    def __init__(self, kind, values=(), error=None, seconds=0.0):
        self.kind = kind
        self.values = values
        self.error = error
        self.seconds = seconds

    def __repr__(self):
        if self.kind == "reply":
            return "reply %r" % (self.values,)
        if self.kind == "error":
            return "error %s" % self.error
        return self.kind


class Bus:
    """A private connection to the accessibility bus and the game's name on
    it (found by the game's process id)."""

    def __init__(self, pid, timeout=30.0):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000,
                                    None).unpack()[0]
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.pid = pid
        self.name = None
        deadline = time.monotonic() + timeout
        while self.name is None:
            self.name = self._name_of(pid)
            if self.name is None:
                if time.monotonic() > deadline:
                    raise RuntimeError("the game has no name on the accessibility bus")
                time.sleep(0.05)

    def _name_of(self, pid):
        names = self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "ListNames", None, None,
                                          Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                owner = self.connection.call_sync(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                    Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
            except GLib.Error:
                continue
            if owner == pid:
                # The game's bridge answers once it has embedded itself.
                answer = self._call(name, ROOT, ATSPI + "Accessible", "GetRole", None, 2.0)
                if answer.kind == "reply":
                    return name
        return None

    def call(self, path, interface, member, signature="", arguments=(), timeout=10.0):
        """Sends one request; signature is that of the arguments (a tuple)."""
        parameters = GLib.Variant("(%s)" % signature, tuple(arguments)) if signature else None
        return self._call(self.name, path, interface, member, parameters, timeout)

    def _call(self, name, path, interface, member, parameters, timeout):
        start = time.monotonic()
        try:
            reply = self.connection.call_sync(name, path, interface or None, member, parameters,
                                              None, Gio.DBusCallFlags.NO_AUTO_START,
                                              int(timeout * 1000), None)
        except GLib.Error as error:
            seconds = time.monotonic() - start
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                return Answer("timeout", seconds=seconds)
            remote = Gio.DBusError.get_remote_error(error)
            if remote == "org.freedesktop.DBus.Error.NoReply" or not self.alive(name):
                return Answer("gone", error=remote, seconds=seconds)
            return Answer("error", error=remote or error.message, seconds=seconds)
        if reply is None:  # a request D-Bus cannot carry: not sent
            return Answer("error", error="not sent", seconds=time.monotonic() - start)
        return Answer("reply", reply.unpack(), seconds=time.monotonic() - start)

    def alive(self, name=None):
        name = name or self.name
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        # A zombie still has its process id: the bus no longer has its name.
        try:
            self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "GetNameOwner",
                                      GLib.Variant("(s)", (name,)), None,
                                      Gio.DBusCallFlags.NONE, 10000, None)
        except GLib.Error:
            return False
        return True


def path_of(reference):
    """The object path of an (so) reference."""
    return reference[1]
