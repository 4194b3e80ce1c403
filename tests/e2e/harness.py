"""Runs the real quotamelder program for the end-to-end tests.

Everything a test starts (X server, tray host, the program) is ended by the test's
cleanup, whatever happens. Every wait polls against a generous limit and fails with a
message that says what did not happen; nothing sleeps for a fixed time.
"""

import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
import xmlrpc.client

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tools"))
import qmclient  # noqa: E402  (the print server's own framing)

LIMIT = 30.0
SKIP = 77  # ctest's SKIP_RETURN_CODE
LAST_LINE = "Quotamelder vom User beendet."
DISPLAY_LOST = "Quotamelder beendet: die Verbindung zur Anzeige ist abgebrochen."
# A data-entry prompt wider than the dialog's designed 90 px prompt column.
LONG_PROMPT = "Benutzername des Druckkontos an der Schule"
X_TOOLS = ("Xvfb", "xdotool", "xprop", "xwininfo", "trayer", "import")
DESKTOP_TOOLS = ("openbox", "tint2")
TINT2RC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "tint2rc")
NOBODY = 65534  # Debian's user and group without privileges
TRAY_ICON_MAX = 48  # pixels: no tray gives an icon a wider window


PROGRAM = None  # set by main() from the command line, as ctest passes it
VERSION = os.environ.get("QM_VERSION", "")  # the build's version from project(), as ctest passes it


def main():
    """Entry of every test file: `test_x.py PROGRAM [unittest options]`."""
    global PROGRAM
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(f"usage: {sys.argv[0]} PATH-TO-quotamelder [unittest options]")
    if not VERSION:
        sys.exit("QM_VERSION must name the version of the build under test")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


def missing_x_tools():
    return [tool for tool in X_TOOLS if shutil.which(tool) is None]


def exit_unless_x_tools(extra=()):
    missing = missing_x_tools() + [tool for tool in extra if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: the screen tests need {', '.join(missing)}", flush=True)
        sys.exit(SKIP)


def wait_for(what, probe, limit=LIMIT, interval=0.02):
    """Polls probe() until it gives a true value and returns that value."""
    deadline = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {limit:g} s for {what}")
        time.sleep(interval)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def port_is_free(port):
    with socket.socket() as sock:
        try:
            sock.bind(("127.0.0.1", port))
        except OSError:
            return False
        return True


def write_config(folder, port, log, debug=0, alle_erlauben=0, menue=0, info=0, desktop=None, programm=None,
                 client_ip="127.0.0.1"):
    """The program's quotamelder.ini for one test; programm and desktop add further keys."""
    lines = ["[Programm]", f"ClientIP={client_ip}", f"Port={port}", f"logDatei={log}",
             f"debug={debug}", f"AlleErlauben={alle_erlauben}"]
    lines += [f"{key}={value}" for key, value in (programm or {}).items()]
    lines += ["[Desktop]", f"Menue={menue}", f"Info={info}"]
    lines += [f"{key}={value}" for key, value in (desktop or {}).items()]
    with open(os.path.join(folder, "quotamelder.ini"), "w", encoding="utf-8") as file:
        file.write("\r\n".join(lines) + "\r\n")


# -- calls ---------------------------------------------------------------------------

def body(method, *args, entries=None):
    """The XML-RPC body as the print server frames it; entries are (label, name, value)."""
    if method == "showDialog":
        text, confirm = args
        request = types.SimpleNamespace(method=method, text=text, confirm=confirm)
    else:
        request = types.SimpleNamespace(method=method, entry=[list(e) for e in entries or []])
    return qmclient.build_body(request)


def decode(reply):
    """The reply's value: str for base64, dict of str for a struct, bool, or None for no reply."""
    if not reply:
        return None
    header, separator, payload = reply.partition(b"\r\n\r\n")
    if not separator or not header.startswith(b"HTTP/1.0 200 OK\r\n"):
        raise AssertionError(f"not an HTTP/1.0 reply: {reply!r}")
    (value,), _ = xmlrpc.client.loads(payload.decode("utf-8"))

    def plain(item):
        if isinstance(item, xmlrpc.client.Binary):
            return item.data.decode("utf-8")
        if isinstance(item, dict):
            return {key: plain(entry) for key, entry in item.items()}
        return item

    return plain(value)


class PendingCall:
    """One call on its own thread, for replies that wait for the user."""

    def __init__(self, port, payload, source=None):
        self.reply = None
        self.error = None
        self._thread = threading.Thread(target=self._run, args=(port, payload, source), daemon=True)
        self._thread.start()

    def _run(self, port, payload, source):
        try:
            self.reply = qmclient.call("127.0.0.1", port, payload, LIMIT * 2, source)
        except ConnectionResetError:
            self.reply = b""
        except OSError as error:
            self.error = error

    def done(self):
        return not self._thread.is_alive()

    def result(self, limit=LIMIT):
        self._thread.join(limit)
        if self._thread.is_alive():
            raise AssertionError(f"no reply within {limit:g} s")
        if self.error is not None:
            raise AssertionError(f"call failed: {self.error}")
        return decode(self.reply)


# -- the X display ---------------------------------------------------------------------

class Display:
    """Xvfb on a free display number, with trayer as the tray host; with desktop, also the
    window manager openbox and a tint2 panel with a task list along the top."""

    WIDTH, HEIGHT = 1024, 768
    PANEL_HEIGHT = 30  # tint2's panel, data/tint2rc

    def __init__(self, test, desktop=False, tray=True, width=WIDTH, height=HEIGHT):
        """tray: start trayer as the tray host at once; else start_tray() starts it later."""
        self._test = test
        self.WIDTH, self.HEIGHT = width, height
        read_end, write_end = os.pipe()
        # -noreset: by default the server starts over whenever its last client leaves, and
        # refuses connections meanwhile.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-br", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(stop, self.server)
        os.close(write_end)
        number = self._read_display_number(read_end)
        self.env = dict(os.environ, DISPLAY=f":{number}")
        self.env.pop("WAYLAND_DISPLAY", None)
        if desktop:
            self._start_desktop(test)
        self.panel = self.start_tray() if tray else None

    def start_tray(self):
        """trayer at the bottom, where a tray sits (the desktop window keeps its top corner)."""
        test = self._test
        tray_output = tempfile.TemporaryFile()
        test.addCleanup(tray_output.close)
        self.tray = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32"],
            env=self.env, stdout=tray_output, stderr=subprocess.STDOUT)
        test.addCleanup(stop, self.tray)

        def panel():
            if self.tray.poll() is not None:
                tray_output.seek(0)
                raise AssertionError(f"trayer ended with {self.tray.returncode}: {tray_output.read()!r}")
            return self.xdotool("search", "--onlyvisible", "--name", "^panel$")

        self.panel = wait_for("the tray host's panel", panel)[0]
        return self.panel

    def _start_desktop(self, test):
        home = tempfile.mkdtemp(prefix="qm-e2e-desktop-")
        test.addCleanup(shutil.rmtree, home, True)
        # Their own settings only, never the user's.
        self.env.update(HOME=home, XDG_CONFIG_HOME=home)
        self._start(test, ["openbox"])
        wait_for("the window manager", lambda: "window id" in self.root_property("_NET_SUPPORTING_WM_CHECK"))
        self._start(test, ["tint2", "-c", TINT2RC])
        wait_for("the panel's strip to leave the work area",
                 lambda: self.work_area() == [0, self.PANEL_HEIGHT, self.WIDTH, self.HEIGHT - self.PANEL_HEIGHT])

    def _start(self, test, command):
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(stop, process)

    def root_property(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True, text=True,
                              timeout=LIMIT).stdout

    def work_area(self):
        """[x, y, width, height] of the window manager's work area; [] before it sets one."""
        return [int(number) for number in self.root_property("_NET_WORKAREA").partition("=")[2].split(",")[:4]
                if number.strip()]

    @staticmethod
    def _read_display_number(fd):
        text = b""
        deadline = time.monotonic() + LIMIT
        try:
            while not text.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise AssertionError("Xvfb did not report its display number")
                chunk = os.read(fd, 16)
                if not chunk:
                    raise AssertionError("Xvfb ended before it reported its display number")
                text += chunk
        finally:
            os.close(fd)
        return int(text)

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=LIMIT)
        return done.stdout.split()

    def visible(self, pid):
        """The visible windows of pid, with their titles."""
        found = self.xdotool("search", "--onlyvisible", "--pid", str(pid))
        return {window: subprocess.run(["xdotool", "getwindowname", window], env=self.env, capture_output=True,
                                       text=True, timeout=LIMIT).stdout.rstrip("\n") for window in found}

    def atoms(self, window, name):
        """The atoms of the window's property name, e.g. _NET_WM_STATE."""
        value = subprocess.run(["xprop", "-notype", "-id", window, name], env=self.env, capture_output=True,
                               text=True, timeout=LIMIT).stdout
        return [atom.strip() for atom in value.partition("=")[2].split(",") if atom.strip()]

    def desktop_windows(self, pid):
        """The visible windows of pid that are neither dialogs nor tray icons: the desktop window."""
        return [window for window in self.visible(pid)
                if not self.is_dialog(window) and self.geometry(window)[2] > TRAY_ICON_MAX]

    def is_dialog(self, window):
        return "_NET_WM_WINDOW_TYPE_DIALOG" in self.atoms(window, "_NET_WM_WINDOW_TYPE")

    def named(self, name, pid, kind):
        """The one visible window of pid titled name whose type is _NET_WM_WINDOW_TYPE_<kind>."""
        def probe():
            return [window for window, title in self.visible(pid).items()
                    if title == name and f"_NET_WM_WINDOW_TYPE_{kind}" in self.atoms(window, "_NET_WM_WINDOW_TYPE")]
        found = wait_for(f'the window "{name}"', probe)
        if len(found) != 1:
            raise AssertionError(f'{len(found)} windows "{name}" open at once')
        return found[0]

    def windows(self, name, pid):
        """The visible dialogs of pid titled exactly name; its tray icons carry the program's name too."""
        return [window for window, title in self.visible(pid).items() if title == name and self.is_dialog(window)]

    def window(self, name, pid, what=None):
        """The one visible dialog of pid whose title is name."""
        found = wait_for(what or f'the window "{name}"', lambda: self.windows(name, pid))
        if len(found) != 1:
            raise AssertionError(f'{len(found)} windows "{name}" open at once')
        return found[0]

    def wait_focus(self, window):
        """Waits until window has the keyboard: a box the program puts in front takes it a moment
        after it shows, and keys meant for another window before then would go to the box."""
        wait_for(f"window {window} to take the focus", lambda: self.xdotool("getwindowfocus") == [window])

    def wait_gone(self, window, pid):
        wait_for(f"window {window} to close", lambda: window not in self.visible(pid))

    def open_tray_menu(self, pid):
        """Right-clicks the program's tray icon and waits for its menu."""
        x, y, width, height = self.geometry(self.panel)
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "3")
        return wait_for("the tray menu", lambda: [window for window in self.visible(pid)
                                                  if "Override Redirect State: yes" in self.window_info(window)])[0]

    def window_info(self, window):
        """xwininfo's report on the window; empty once it is gone."""
        return subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                              timeout=LIMIT).stdout

    def choose_from_menu(self, menu, from_bottom):
        """Chooses the entry from_bottom places above the open menu's last one (0: the last)."""
        # Off the menu, the pointer cannot pick an entry. The keys are sent to the menu itself: it
        # grabs the keyboard only a moment after it shows, and keys typed before then go elsewhere.
        self.xdotool("mousemove", "--sync", "0", str(self.HEIGHT // 2))
        self.xdotool("key", "--window", menu, *["Up"] * (from_bottom + 1), "Return")
        wait_for("the tray menu to close", lambda: "Map State: IsViewable" not in self.window_info(menu))

    def tasks(self):
        """The number of task buttons in tint2's task list (magenta boxes, data/tint2rc): runs of
        columns with anything on the black panel, the window's icon in a button included."""
        columns = [False] * self.WIDTH
        for index, pixel in enumerate(self.pixels(0, 0, self.WIDTH, self.PANEL_HEIGHT)):
            if max(pixel) > 60:
                columns[index % self.WIDTH] = True
        return sum(1 for x in range(self.WIDTH) if columns[x] and (x == 0 or not columns[x - 1]))

    def debug_window(self, pid):
        """Opens the debug window from the tray menu (with debug=1 its entry is third from the bottom)."""
        self.choose_from_menu(self.open_tray_menu(pid), 2)
        return wait_for("the debug window", lambda: [window for window, title in self.visible(pid).items()
                                                     if title.startswith("Debug  -  Version ")])[0]

    def press(self, window, *keys):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def keys(self, window, *keys):
        """The keys one right after the other, as fast as the X server takes them."""
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--delay", "0", *keys)

    def setxkbmap(self, layout):
        subprocess.run(["setxkbmap", layout], env=self.env, check=True, timeout=LIMIT)

    def type(self, window, text):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("type", "--delay", "20", text)

    def click(self, window, x, y):
        """A click at x, y inside the window, or on the screen when window is None."""
        # Away first: xdotool's --sync can wait for seconds when the pointer already rests there.
        self.xdotool("mousemove", "0", "0")
        where = ["--window", window] if window else []
        self.xdotool("mousemove", "--sync", *where, str(x), str(y), "click", "1")

    def click_ok(self, form, scale=1):
        """Clicks the data-entry dialog's OK button, which keeps its place from the dialog's right
        edge (its centre 43 px from it, 20 px from the top, times the scale factor)."""
        self.click(form, self.geometry(form)[2] - 43 * scale, 20 * scale)

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in
                      subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                     capture_output=True, text=True, timeout=LIMIT).stdout.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def frame(self, window):
        """The window's outer rectangle with the window manager's frame (_NET_FRAME_EXTENTS)."""
        x, y, width, height = self.geometry(window)
        extents = wait_for("the frame's extents", lambda: self.atoms(window, "_NET_FRAME_EXTENTS"))
        left, right, top, bottom = (int(value) for value in extents)
        return x - left, y - top, width + left + right, height + top + bottom

    def pixels(self, x, y, width, height):
        """The screen's RGB triples in the rectangle, row by row."""
        ppm = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                              "-depth", "8", "ppm:-"], env=self.env, capture_output=True, timeout=LIMIT,
                             check=True).stdout
        fields = ppm.split(maxsplit=4)
        data = fields[4]
        return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]

    def window_pixels(self, window):
        """The window's width and its RGB triples, row by row."""
        ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, timeout=LIMIT, check=True).stdout
        _, width, _, _, data = ppm.split(maxsplit=4)
        return int(width), [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]

    def text_lines(self, window, height):
        """The number of lines of dark text in the window's top height rows: runs of rows with dark pixels."""
        width, pixels = self.window_pixels(window)
        rows = [any(max(pixel) < 100 for pixel in pixels[row * width:(row + 1) * width]) for row in range(height)]
        return sum(1 for row in range(height) if rows[row] and (row == 0 or not rows[row - 1]))

    def tray_light(self):
        """"gruen", "gelb" or "rot": the euro sign's pure colour that fills most of the tray."""
        x, y, width, height = self.geometry(self.panel)
        counts = {"gruen": 0, "gelb": 0, "rot": 0}
        for red, green, blue in self.pixels(x, y, width, height):
            if blue > 40:
                continue
            if red < 40 and green > 215:
                counts["gruen"] += 1
            elif red > 215 and green > 215:
                counts["gelb"] += 1
            elif red > 215 and green < 40:
                counts["rot"] += 1
        light, count = max(counts.items(), key=lambda item: item[1])
        return light if count >= 4 else None

    def wait_tray_light(self, light):
        seen = []

        def probe():
            seen.append(self.tray_light())
            return seen[-1] == light

        try:
            wait_for(f"the {light} tray icon", probe)
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {seen[-1]}") from None

    def shoot(self, path, window="root", crop=None, scale=None):
        args = ["import", "-window", window]
        if crop:
            args += ["-crop", "{2}x{3}+{0}+{1}".format(*crop), "+repage"]
        if scale:
            args += ["-filter", "point", "-resize", f"{scale}%"]
        subprocess.run(args + [path], env=self.env, check=True, timeout=LIMIT)


# -- the program -----------------------------------------------------------------------

class Quotamelder:
    """The program with its own config folder, port and log file."""

    def __init__(self, test, env=None, config=True, port=None, log_path=None, normal_user=False, user=None,
                 account=None, runtime_dir=True, prefix=(), **settings):
        """normal_user: run as a user without privileges in a network namespace of its own (needs root);
        user: run as that uid, beside this process's programs (needs root);
        account: run as that user (a pwd entry, see throwaway_user), with a fresh HOME of its own;
        runtime_dir: False leaves XDG_RUNTIME_DIR unset;
        prefix: a command that runs the program (prlimit ... --)."""
        self.folder = tempfile.mkdtemp(prefix="qm-e2e-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        self.port = port or free_port()
        self.log_path = log_path or os.path.join(self.folder, "q.log")
        if config:
            write_config(self.folder, self.port, self.log_path, **settings)
        environment = dict(env or os.environ, QUOTAMELDER_CONFIG_DIR=self.folder, LC_ALL="C.UTF-8",
                           XDG_RUNTIME_DIR=self.folder)
        if not runtime_dir:
            environment.pop("XDG_RUNTIME_DIR")
        if account is not None:
            user = account.pw_uid
            self.home = os.path.join(self.folder, "home")
            os.mkdir(self.home, 0o700)
            environment.update(HOME=self.home, USER=account.pw_name, LOGNAME=account.pw_name)
            for name in ("XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
                environment.pop(name, None)
        if env is None:
            environment.setdefault("QT_QPA_PLATFORM", "offscreen")
        if environment.get("HOME") == os.environ.get("HOME"):
            # Never the user's own state (the desktop window's place); a desktop's private HOME keeps its own.
            environment.setdefault("XDG_STATE_HOME", os.path.join(self.folder, "state"))
        self.output_path = os.path.join(self.folder, "output.txt")
        command = [*prefix, PROGRAM]
        owner = NOBODY if normal_user else user
        if owner is not None:
            for path in [self.folder] + [os.path.join(self.folder, name) for name in os.listdir(self.folder)]:
                os.chown(path, owner, owner)
        if user is not None:
            command = as_user(user, command)
        if normal_user:
            # A namespace of its own has the kernel's default: ports below 1024 need privileges.
            command = ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec setpriv --reuid="$0" '
                       '--regid="$0" --clear-groups -- "$1"', str(NOBODY), PROGRAM]
        self._test, self._command, self._environment = test, command, environment
        self.process = self.start_again(self.output_path)
        self.pid = self.process.pid

    def start_again(self, output_path):
        """One more copy of the program, in the same session and with the same configuration."""
        with open(output_path, "wb") as output:
            self.started = time.monotonic()
            process = subprocess.Popen(self._command, env=self._environment, cwd=self.folder,
                                       stdout=output, stderr=subprocess.STDOUT)
        self._test.addCleanup(stop, process)
        return process

    def output(self):
        with open(self.output_path, "rb") as file:
            return file.read().decode("utf-8", "replace")

    def _alive_or_fail(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.process.returncode}:\n{self.output()}")

    def call_raw(self, payload, source=None):
        """The reply bytes; b"" when the program closed or reset the connection unanswered."""
        try:
            return qmclient.call("127.0.0.1", self.port, payload, LIMIT, source)
        except ConnectionResetError:
            return b""

    def call(self, method, *args, entries=None, source=None):
        return decode(self.call_raw(body(method, *args, entries=entries), source))

    def call_later(self, method, *args, entries=None):
        return PendingCall(self.port, body(method, *args, entries=entries))

    def wait_answering(self):
        """Seconds from the start until the first "nop" was answered."""
        def probe():
            self._alive_or_fail()
            try:
                return self.call("nop") is True
            except ConnectionRefusedError:
                return False
        wait_for('the first answer to "nop"', probe, interval=0.005)
        return time.monotonic() - self.started

    def wait_listening(self):
        def probe():
            self._alive_or_fail()
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=LIMIT).close()
                return True
            except ConnectionRefusedError:
                return False
        wait_for(f"the program to listen on port {self.port}", probe)

    def rss_kib(self):
        with open(f"/proc/{self.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError("no VmRSS in /proc status")

    def log_lines(self):
        try:
            with open(self.log_path, "rb") as file:
                text = file.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return []
        return [line for line in text.split("\r\n") if line]

    def wait_log_count(self, text, count):
        """Waits until text occurs count times in the whole log."""
        wait_for(f'{count} times "{text}" in the log',
                 lambda: sum(line.count(text) for line in self.log_lines()) >= count)

    def wait_log(self, text, whole=False):
        """The first log line that contains text (whole: that ends with it after the time stamp)."""
        def matches(line):
            return line.endswith(" " + text) if whole else text in line
        try:
            return wait_for(f'the log line "{text}"', lambda: next(filter(matches, self.log_lines()), None))
        except AssertionError as error:
            raise AssertionError(f"{error}\nlog: {self.log_lines()!r}") from None

    def terminate(self):
        self.process.send_signal(signal.SIGTERM)

    def wait_exit(self, limit=LIMIT):
        try:
            return self.process.wait(limit)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs {limit:g} s later:\n{self.output()}") from None


class SessionBus:
    """A private D-Bus session bus; env holds its address."""

    def __init__(self, test):
        if shutil.which("dbus-daemon") is None:
            test.skipTest("needs dbus-daemon")
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        test.addCleanup(stop, self.daemon)
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.daemon.stdout.readline().strip()}


class TrayHost:
    """A StatusNotifier host on a session bus (tests/e2e/helpers/sni_watcher.cpp)."""

    def __init__(self, test, bus):
        watcher = os.environ.get("QM_SNI_WATCHER")
        if not watcher or not os.access(watcher, os.X_OK):
            test.skipTest("needs the sni_watcher helper (QM_SNI_WATCHER)")
        self.output = tempfile.NamedTemporaryFile(prefix="qm-sni-")
        test.addCleanup(self.output.close)
        self.process = subprocess.Popen([watcher], env=dict(os.environ, **bus.env), stdout=self.output,
                                        stderr=subprocess.STDOUT)
        test.addCleanup(stop, self.process)
        wait_for("the StatusNotifier host", lambda: "ready" in self.lines())

    def lines(self):
        with open(self.output.name, encoding="utf-8") as file:
            return file.read().splitlines()

    def items(self):
        """The services of the items registered so far, the newest last."""
        return [line.split(" ", 1)[1] for line in self.lines() if line.startswith("registered ")]


def as_user(uid, command):
    """The command run as uid (and its group), with no other groups."""
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--", *command]


def throwaway_user(test, name):
    """A real user without privileges (its pwd entry), made with useradd when missing; the
    test is skipped where users cannot be made (not root)."""
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        test.skipTest("needs root and useradd to make a second user")

    def made():
        try:
            return pwd.getpwnam(name)
        except KeyError:
            # Another test may make it at the same time, or hold the lock of /etc/passwd.
            subprocess.run(["useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                            "/usr/sbin/nologin", name], capture_output=True, timeout=LIMIT)
            return None
    return wait_for(f"the user {name}", made, interval=0.2)


def stop(process):
    """Ends a process this harness started; a no-op when it has ended already."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def on_screen(test, desktop=False, size=(Display.WIDTH, Display.HEIGHT), scale=1, **settings):
    """A fresh display of the size with a tray (and with desktop a window manager and a panel)
    and the program on it at the scale factor, answering calls."""
    display = Display(test, desktop, width=size[0], height=size[1])
    program = Quotamelder(test, env=dict(display.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale)),
                          **settings)
    program.wait_answering()
    return display, program


def balance_text(amount):
    return f"Lieber Benutzer, derzeit verfügen Sie über {amount} Guthabeneinheiten."


def cost_text(cost):
    return f"Ihr Auftrag hat 3 Seiten und wird {cost} Guthabeneinheiten kosten. Soll er gedruckt werden?"


def job_text(balance, cost):
    return (f"Derzeit verfügen Sie über {balance} Guthabeneinheiten. Ihr Auftrag hat 3 Seiten "
            f"und wird {cost} Guthabeneinheiten kosten. Soll er gedruckt werden?")
