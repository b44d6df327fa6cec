"""Orca for a test, without touching any other Orca on the machine.

Orca's start script allows one Orca per user on the whole machine: it looks
for other processes named "orca" of the same user (`pgrep -u UID -x orca`),
refuses to start when it finds one, and with --replace kills each of them
(SIGKILL). A test that ran `orca --replace` took a blind developer's screen
reader away, and two test runs at once failed each other.

So the test's Orca runs in a PID namespace of its own, with its own /proc:
Orca's check there sees only the test's Orca, --replace is never used, and
when the namespace's first process ends, everything Orca started inside ends
with it (speech-dispatcher among them). Where the machine allows no such
namespace, the test runs its Orca as it is when no other Orca of the user
runs, and is skipped when one does.

A bystander stands for the user's own screen reader: a real Orca of the same
user in a desktop session of its own (D-Bus session, X server, accessibility
bus), started before the test's Orca and seen by Orca's own check from where
the test runs. The test shows that it is alive and still takes its user's
keys after the test's Orca has come and gone.

Each Orca's programs make up a session (and process group) of their own,
and each namespace ends with the test however the test ends."""

import os
import signal
import subprocess
import time

from atspi_round import Failure

SKIP = 77  # the test's SKIP_RETURN_CODE

# Ends with the test: killed when the test's process ends, however it ends.
DIES_WITH_TEST = ["setpriv", "--pdeathsig", "KILL"]


def start(command, environment, out=subprocess.DEVNULL):
    """An Orca's session, started as a session of its own: a kill meant for
    the process group of one screen reader's programs never reaches another
    (sharing the test's process group, the test's Orca and the bystander
    were once killed together, by no call of the test's)."""
    return subprocess.Popen(command, env=environment, stdout=out, stderr=subprocess.STDOUT,
                            start_new_session=True)


def end(process):
    """Ends an Orca started by start() and everything it started: the
    namespace goes with its first process (Orca 48 takes no notice of
    SIGTERM, and unshare 2.41 holds SIGTERM back)."""
    if process.poll() is None:
        process.kill()
        process.wait()


def orcas():
    """The processes named "orca" of this user, as Orca's own check finds
    them (`pgrep -u UID -x orca`: the effective user, the exact name)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as comm:
                name = comm.read().strip()
            with open("/proc/%s/status" % entry) as status:
                uids = next(line for line in status if line.startswith("Uid:")).split()
        except (OSError, StopIteration):
            continue  # gone meanwhile
        if name == "orca" and int(uids[2]) == os.geteuid():
            found.append(int(entry))
    return found


def state_of(pid):
    """The process's state letter (R, S, Z, ...), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def descendants(pid):
    """Every process below pid, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        below = children.get(queue.pop(0), [])
        found += below
        queue += below
    return found


def own_pid_namespace():
    """The command prefix that runs a program as the first process of a PID
    namespace of its own, with /proc mounted afresh for it, and ends the
    namespace when the prefix's own process ends (--kill-child), which ends
    with the test; and None, with the reason, where the machine allows none. A normal user makes a
    user namespace first, mapping its own uid: D-Bus's EXTERNAL
    authentication sends the uid seen inside, and a session bus refuses the
    root of a namespace mapped to root (--map-root-user) as someone else."""
    prefix = DIES_WITH_TEST + ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.geteuid() != 0:
        prefix[4:4] = ["--user", "--map-current-user"]
    try:
        probe = subprocess.run(prefix + ["cat", "/proc/1/comm"], capture_output=True, text=True,
                               timeout=30)
    except (OSError, subprocess.TimeoutExpired) as error:
        return None, "%s: %s" % (" ".join(prefix), error)
    # The namespace's first process is the probe itself, and its /proc says so.
    if probe.returncode != 0 or probe.stdout.strip() != "cat":
        return None, "%s: %s" % (" ".join(prefix), (probe.stderr or probe.stdout).strip())
    return prefix, None


# The bystander's desktop session: an X server (which picks a free display
# itself), a D-Bus session with the accessibility bus, and Orca; where they
# are is written to $3. Once Orca has gone, the X server is ended and waited
# for, so that it takes its lock file and socket away.
BYSTANDER_SESSION = r"""
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$3.display" &
x=$!
until [ -s "$3.display" ]; do
  kill -0 $x || exit 1
  sleep 0.05
done
export DISPLAY=:$(cat "$3.display")
dbus-run-session -- sh -c '
  printf "%s\n" "$DBUS_SESSION_BUS_ADDRESS" "$DISPLAY" > "$3"
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  exec orca -u "$1" --debug-file="$2"' bystander "$@"
kill $x
wait $x
"""


class Bystander:
    """The user's own Orca, as far as the test's Orca can tell: a real Orca of
    the same user, in a desktop session of its own with an X server of its
    own, so that it neither hears the game nor takes the test's keys. It runs
    in a PID namespace of its own too, so that it starts whatever other Orca
    the machine runs, and it ends with that namespace."""

    def __init__(self, prefix, environment, speech, home):
        self.speech = speech
        prefs = os.path.join(home, "orca")
        # Where its session is, for the key handed on to it at the end.
        self.where = os.path.join(home, "session")
        self.process = start(
            prefix + ["sh", "-c", BYSTANDER_SESSION, "bystander", prefs, speech.path, self.where],
            environment)
        self.pid = None

    def started(self):
        """Waits for its welcome; then finds it among the user's orcas as
        Orca's check does, where the test runs."""
        self.speech.wait("the bystander's welcome", lambda line: True)
        below = set(descendants(self.process.pid))
        mine = [pid for pid in orcas() if pid in below]
        if len(mine) != 1:
            raise Failure("the bystander is not one orca of the user: %r" % mine)
        self.pid = mine[0]

    def tree(self):
        """What runs in its session: pid, name and state of each process."""
        found = []
        for pid in descendants(self.process.pid):
            try:
                with open("/proc/%d/comm" % pid) as comm:
                    found.append((pid, comm.read().strip(), state_of(pid)))
            except OSError:
                pass
        return found

    def still_listening(self):
        """It is the same process, alive and named "orca", and it still
        takes its user's keys: a key handed on in its session is processed."""
        if state_of(self.pid) in (None, "Z"):
            raise Failure("the bystander orca (pid %d) is gone (its session: %s, %r); the end of "
                          "its log:\n%s" % (self.pid, self.process.poll(), self.tree(),
                                            self.speech.text()[-1500:]))
        if self.pid not in orcas():
            raise Failure("pid %d is no orca of the user any more" % self.pid)
        with open(self.where) as where:
            bus, display = where.read().split("\n")[:2]
        self.speech.mark()
        # A key as each Orca takes it: Orca 48 from the X server itself,
        # Orca 43 from the programs, which hand each key on to it.
        environment = dict(os.environ, DISPLAY=display)
        environment.pop("XAUTHORITY", None)
        subprocess.run(["xdotool", "key", "F5"], check=True, env=environment)
        forward_key(bus, "F5", 0xFFC2, 71)
        self.speech.wait_logged("the bystander to process F5", r"KEY_PRESSED_EVENT.*'F5'")

    def end(self):
        """Ends its session in order: Orca ends (at once: Orca 48 takes no
        notice of SIGTERM while it waits for events), then its bus and its X
        server; the namespace goes last."""
        if self.process.poll() is None:
            if self.pid and state_of(self.pid) not in (None, "Z"):
                os.kill(self.pid, signal.SIGKILL)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()  # the namespace, and all in it, at once
                self.process.wait()


def condition(process):
    """How the Orca started by start() is doing: gone, or what each of its
    processes waits in."""
    found = []
    for pid in descendants(process.pid):
        try:
            with open("/proc/%d/comm" % pid) as comm, open("/proc/%d/wchan" % pid) as wchan:
                found.append("%s %d %s %s" % (comm.read().strip(), pid, state_of(pid), wchan.read()))
        except OSError:
            pass
    return "; ".join(found) if found else "gone"


def forward_key(session_bus, name, keysym, keycode):
    """A key press and release handed to the screen reader of a session as a
    program hands it on: to the accessibility registry's device event
    controller, which passes it to the screen reader's key listeners."""
    from gi.repository import Gio, GLib
    session = Gio.DBusConnection.new_for_address_sync(
        session_bus, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, 10000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    for kind in (0, 1):  # pressed, released
        # Its key symbol and X key code, as the X server gives them.
        event = GLib.Variant("((uinnisb))", ((kind, keysym, keycode, 0, 0, name, False),))
        bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller",
                      "org.a11y.atspi.DeviceEventController", "NotifyListenersSync", event,
                      GLib.VariantType("(b)"), 0, 10000, None)
    bus.close_sync(None)
    session.close_sync(None)


def wait_gone(pids, timeout=30.0):
    """Waits until each of the pids is gone (or a zombie)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if all(state_of(pid) in (None, "Z") for pid in pids):
            return True
        time.sleep(0.05)
    return False
