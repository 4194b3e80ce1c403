"""The accessibility bus of a private session, read the way a screen reader reads it.

AccessibilityBus starts a session bus and the accessibility bus launcher for one display,
records every message on the accessibility bus and holds its registry on request, and gives
the environment in which the program serves that bus. The Atspi client of this process reads
the program's tree and its events there. Needs at-spi2-core, dbus-daemon, dbus-bin and
python3-gi with Atspi.
"""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from harness import LIMIT, SKIP, stop, wait_for

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "org.a11y.atspi.Registry"


def exit_unless_tools():
    missing = [tool for tool in ("dbus-daemon", "dbus-send", "dbus-monitor") if shutil.which(tool) is None]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError):
        missing.append(f"python3-gi with Atspi for {sys.executable}")
    if missing:
        print(f"SKIP: the screen-reader tests need {', '.join(missing)}", flush=True)
        sys.exit(SKIP)


class AccessibilityBus:
    def __init__(self, test, display):
        folder = tempfile.mkdtemp(prefix="qm-a11y-")
        test.addCleanup(shutil.rmtree, folder, True)
        # The launcher keeps its socket in the runtime folder: one of its own, whatever else runs.
        env = dict(display.env, XDG_RUNTIME_DIR=folder)
        session = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        test.addCleanup(stop, session)
        test.addCleanup(session.stdout.close)
        address = session.stdout.readline().decode().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
        launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=self.env, stderr=subprocess.DEVNULL)
        test.addCleanup(stop, launcher)
        self.address = wait_for("the accessibility bus", self._accessibility_address)
        self._folder = folder
        # Open from the start: when a client leaves the bus, the registry tells the programs and
        # each asks it again, waiting for the answer. One leaving as the registry is held would
        # stall them until their call timed out.
        from gi.repository import Gio
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self._connection = Gio.DBusConnection.new_for_address_sync(self.address, flags, None, None)
        test.addCleanup(self._connection.close_sync, None)

    def _session_call(self, *call):
        done = subprocess.run(["dbus-send", "--session", "--print-reply=literal", *call], env=self.env,
                              capture_output=True, text=True, timeout=LIMIT)
        return done.stdout.strip() if done.returncode == 0 else ""

    def _accessibility_address(self):
        # Asked only once the launcher owns the name; asking earlier would start a second one.
        if "true" not in self._session_call("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"):
            return None
        return self._session_call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress") or None

    def program_env(self):
        """The environment of a program on the display that serves this bus."""
        return dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    @contextlib.contextmanager
    def registry_held(self):
        """The registry stopped for the while, as one too busy to answer: what a program asks it
        goes unanswered until the program gives up waiting."""
        from gi.repository import Gio, GLib
        pid, = self._connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "GetConnectionUnixProcessID", GLib.Variant("(s)", (REGISTRY,)),
                                          GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, int(LIMIT * 1000),
                                          None).unpack()
        os.kill(pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(pid, signal.SIGCONT)

    def record(self, test):
        """Starts recording every message on the bus; the recording's traffic() ends it."""
        return Recording(test, self.address, tempfile.mkstemp(dir=self._folder, suffix=".txt")[1])


class Recording:
    def __init__(self, test, address, path):
        self._path = path
        with open(path, "wb") as output:
            self._monitor = subprocess.Popen(["dbus-monitor", "--address", address], stdout=output,
                                             stderr=subprocess.DEVNULL)
        test.addCleanup(stop, self._monitor)

    def traffic(self):
        """Everything said on the bus while recording."""
        stop(self._monitor)
        with open(self._path, "rb") as file:
            return file.read().decode("utf-8", "replace")


class Reader:
    """This process's screen-reader end of the bus: the program's tree and its text events."""

    def __init__(self, bus):
        os.environ["AT_SPI_BUS_ADDRESS"] = bus.address
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi = Atspi
        self._context = GLib.MainContext.default()
        Atspi.init()
        self.text_events = []
        self._listener = Atspi.EventListener.new(self._heard)
        self._listener.register("object:text-changed")

    def _heard(self, event):
        self.text_events.append((event.type, event.source.get_role(), str(event.any_data)))

    def pump(self):
        while self._context.iteration(False):
            pass

    def window(self, pid, name, role=None):
        """The accessible window of pid named name in that Atspi.Role, a dialog unless given (the desktop
        window shares the boxes' name). Roles are compared by value: their names differ between releases."""
        role = self.Atspi.Role.DIALOG if role is None else role

        def find():
            self.pump()
            desktop = self.Atspi.get_desktop(0)
            for app in (desktop.get_child_at_index(i) for i in range(desktop.get_child_count())):
                if app is None or app.get_process_id() != pid:
                    continue
                for window in (app.get_child_at_index(i) for i in range(app.get_child_count())):
                    if window is not None and window.get_name() == name and window.get_role() == role:
                        return window
            return None
        return wait_for(f'the accessible window "{name}" of {pid}', find)

    def descendants(self, accessible):
        for child in (accessible.get_child_at_index(i) for i in range(accessible.get_child_count())):
            yield child
            yield from self.descendants(child)

    def text(self, accessible):
        return self.Atspi.Text.get_text(accessible, 0, -1)

    def character_count(self, accessible):
        return self.Atspi.Text.get_character_count(accessible)

    def wait_for_characters(self, accessible, count):
        """Waits until the text of accessible has count characters; the events on the way are heard."""
        def probe():
            self.pump()
            return self.character_count(accessible) == count
        wait_for(f"{count} characters in the edit", probe)

    def wait_heard(self, what, matches):
        """Waits until a text event that matches(event) has come in."""
        def probe():
            self.pump()
            return any(matches(*event) for event in self.text_events)
        wait_for(what, probe)
