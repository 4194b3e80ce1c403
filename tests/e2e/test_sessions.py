#!/usr/bin/env python3
"""The real program in the sessions of real desktops, simulated on an Xvfb screen: a second
start from the menu, a Wayland session with X beside it, a tray that appears late, and the
balance in the tray menu where no tooltip is shown.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

import harness
from harness import DISPLAY_LOST, Display, Quotamelder, SessionBus, TrayHost, balance_text

NO_BALANCE = "Leider keine Information verfügbar."
ENTRY = re.compile(r"\{'enabled': <(?:true|false)>, 'label': <'([^']*)'>(?:, [^{}]*)?, 'visible': <(true|false)>\}")


def gdbus_call(bus, service, path, method, *args):
    """What the item on the bus answers to method, as gdbus prints it."""
    return subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", path, "--method", method,
                           "--", *args], env=dict(os.environ, **bus.env), capture_output=True, text=True,
                          timeout=harness.LIMIT).stdout


def menu_labels(bus, service):
    """The visible entries of the tray menu that an item on the bus offers, top to bottom."""
    layout = gdbus_call(bus, service, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", '["label", "visible"]')
    return [label for label, visible in ENTRY.findall(layout) if visible == "true"]


def on_statusnotifier_host(test):
    """A StatusNotifier host on a session bus of its own and the program on an X screen beside it."""
    if shutil.which("gdbus") is None:
        test.skipTest("needs gdbus")
    bus = SessionBus(test)
    host = TrayHost(test, bus)
    display = Display(test, tray=False)
    program = Quotamelder(test, env=dict(display.env, QT_QPA_PLATFORM="xcb", **bus.env))
    program.wait_answering()
    return bus, host, display, program


def show_message(display, program, text):
    pending = program.call_later("showDialog", text, "0")
    display.press(display.window("Quotamelder", program.pid), "Return")
    return pending.result()


def session(program):
    """The environment of the program's session, as far as --status needs it."""
    return dict(os.environ, XDG_RUNTIME_DIR=program.folder)


def status(env, uid=None, option="--status"):
    """quotamelder --status (or option) with env and without any display, as over ssh, as uid
    when given: (exit status, output)."""
    env = {key: value for key, value in env.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    command = [harness.PROGRAM, option]
    done = subprocess.run(command if uid is None else harness.as_user(uid, command), env=env, capture_output=True,
                          text=True, timeout=harness.LIMIT)
    return done.returncode, done.stdout + done.stderr


class OneProgramPerSession(unittest.TestCase):
    def test_second_start_shows_the_running_copys_balance_and_ends(self):
        display, first = harness.on_screen(self)
        second = first.start_again(os.path.join(first.folder, "second.txt"))
        self.assertEqual(second.wait(harness.LIMIT), 0)
        box = display.window("Quotamelder", first.pid, "the running copy's balance box")
        self.assertEqual(display.visible(second.pid), {})
        display.press(box, "Return")
        display.wait_gone(box, first.pid)
        # No listen error: the running copy keeps its port and serves.
        self.assertFalse([line for line in first.log_lines() if "TCP-Fehler" in line], first.log_lines())
        self.assertIs(first.call("nop"), True)

    def test_second_start_during_a_start_up_box_is_served(self):
        display = harness.Display(self)
        first = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), debug=1,
                            programm={"Balance Datei": "/nonexistent/balance.txt"})
        startup_box = display.window("Quotamelder", first.pid, "the balance-file box")
        second = first.start_again(os.path.join(first.folder, "second.txt"))
        self.assertEqual(second.wait(harness.LIMIT), 0)
        # The balance box beside the start-up box, which stays open.
        balance_box = harness.wait_for(
            "the running copy's balance box",
            lambda: [box for box in display.windows("Quotamelder", first.pid) if box != startup_box])
        self.assertEqual(len(balance_box), 1)
        self.assertIn(startup_box, display.visible(first.pid))
        self.assertIs(first.call("nop"), True)

    def test_second_start_that_cannot_reach_the_running_copy_says_so(self):
        program = Quotamelder(self)
        program.wait_answering()
        # Holds its lock and its socket, but takes no request.
        program.process.send_signal(signal.SIGSTOP)
        self.addCleanup(program.process.send_signal, signal.SIGCONT)
        output = os.path.join(program.folder, "second.txt")
        second = program.start_again(output)
        self.assertEqual(second.wait(harness.LIMIT), 1)
        with open(output, encoding="utf-8") as file:
            self.assertIn("runs already, but could not be reached", file.read())

    def test_a_crashed_copy_does_not_block_the_next_start(self):
        program = Quotamelder(self)
        program.wait_answering()
        program.process.send_signal(signal.SIGKILL)
        program.process.wait(harness.LIMIT)
        program.process = program.start_again(os.path.join(program.folder, "again.txt"))
        program.wait_answering()

    def test_a_port_held_by_another_program_still_shows_the_listen_error_box(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", harness.free_port()))
            holder.listen()
            display = Display(self)
            program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), port=holder.getsockname()[1])
            display.window("Quotamelder", program.pid, "the listen error box")
            self.assertIn("10048", program.wait_log("TCP-Fehler ("))
            # --status tells the administrator the same, without the screen.
            code, out = status(session(program))
            self.assertEqual(code, 1, out)
            self.assertIn(f"Quotamelder runs, but does not listen on port {program.port}", out)


class StatusOfTheSession(unittest.TestCase):
    """quotamelder --status asks the program of the session through its local socket; a program
    that does not listen: OneProgramPerSession."""

    def test_a_program_that_listens_tells_port_address_balance_last_call_and_log(self):
        display, program = harness.on_screen(self)
        code, out = status(session(program))
        self.assertEqual(code, 0, out)
        self.assertIn(f"Quotamelder runs and listens on port {program.port}.\n", out)
        self.assertRegex(out, r"\n  Serves calls from: +127\.0\.0\.1\n")
        self.assertRegex(out, r"\n  Balance: +unknown\n")
        self.assertRegex(out, rf"\n  Log file: +{re.escape(program.log_path)}\n")

        self.assertEqual(show_message(display, program, balance_text("12,34")), "OK")
        code, out = status(session(program))
        self.assertEqual(code, 0, out)
        self.assertRegex(out, r"\n  Balance: +12\.34 credit units\n")
        self.assertRegex(out, r"\n  Last call: +\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(showDialog\)\n")

    def test_none_running_gives_3(self):
        folder = tempfile.mkdtemp(prefix="qm-e2e-status-")
        self.addCleanup(shutil.rmtree, folder, True)
        code, out = status(dict(os.environ, XDG_RUNTIME_DIR=folder))
        self.assertEqual(code, 3, out)
        self.assertIn("Quotamelder does not run in this session", out)


class QuitOfTheSession(unittest.TestCase):
    """quotamelder --quit, which the Windows installer runs before it replaces the program."""

    def test_the_running_copy_ends_with_its_last_line(self):
        program = Quotamelder(self)
        program.wait_answering()
        self.assertEqual(status(session(program), option="--quit"), (0, "Quotamelder has ended.\n"))
        self.assertEqual(program.wait_exit(), 0)
        self.assertTrue(program.log_lines()[-1].endswith(" " + harness.LAST_LINE), program.log_lines())
        self.assertEqual(status(session(program), option="--quit"),
                         (0, "Quotamelder does not run in this session.\n"))

    def test_a_copy_that_does_not_end_gives_1(self):
        program = Quotamelder(self)
        program.wait_answering()
        program.process.send_signal(signal.SIGSTOP)
        self.addCleanup(program.process.send_signal, signal.SIGCONT)
        self.assertEqual(status(session(program), option="--quit"),
                         (1, "Quotamelder still runs 15 s after it was asked to end.\n"))


class TwoUsers(unittest.TestCase):
    """A session without XDG_RUNTIME_DIR, on a machine where another user was there first."""

    def test_the_lock_holds_in_the_users_own_folder_and_status_finds_it(self):
        anna = harness.throwaway_user(self, "qm-e2e-anna")
        bert = harness.throwaway_user(self, "qm-e2e-bert")
        # Where a shared fallback would put anna's lock: bert made it first.
        shared = os.path.join(tempfile.gettempdir(), f"runtime-{anna.pw_name}")
        if not os.path.lexists(shared):
            os.mkdir(shared, 0o700)
            os.chown(shared, bert.pw_uid, bert.pw_gid)
            self.addCleanup(shutil.rmtree, shared, True)
        first = Quotamelder(self, account=anna, runtime_dir=False)
        first.wait_answering()
        second = first.start_again(os.path.join(first.folder, "second.txt"))
        self.assertEqual(second.wait(harness.LIMIT), 0, first.output())
        self.assertIs(first.call("nop"), True)

        folder = os.path.join(first.home, ".cache", "quotamelder", socket.gethostname())
        info = os.lstat(folder)
        self.assertEqual((info.st_uid, info.st_mode & 0o7777), (anna.pw_uid, 0o700))
        self.assertTrue(os.path.exists(os.path.join(folder, "quotamelder.lock")))
        # The administrator over ssh, as the user, finds the program in the same place.
        code, out = status(dict(os.environ, HOME=first.home), anna.pw_uid)
        self.assertEqual(code, 0, out)


class BalanceWithoutTooltip(unittest.TestCase):
    """GNOME's AppIndicator extension: a StatusNotifier host, no tooltip, a click opens the menu."""

    def test_tray_menu_starts_with_the_balance_and_follows_it(self):
        bus, host, display, program = on_statusnotifier_host(self)

        def first_entry(expected):
            def probe():
                labels = [menu_labels(bus, service) for service in reversed(host.items())]
                return any(entries and re.fullmatch(expected, entries[0]) for entries in labels)
            harness.wait_for(f"the tray menu's first entry {expected!r}", probe)

        first_entry(re.escape(NO_BALANCE))
        self.assertEqual(show_message(display, program, balance_text("12,34")), "OK")
        first_entry(r"Guthaben: 12[.,]34 Guthabeneinheiten")
        # With the host there, no desktop window stands in for the tray.
        self.assertEqual(display.desktop_windows(program.pid), [])


class OneTrayItem(unittest.TestCase):
    """A StatusNotifier host keeps an item where the user put it: the light changes in that one item."""

    def test_a_change_of_light_registers_no_new_item(self):
        bus, host, display, program = on_statusnotifier_host(self)
        (item,) = harness.wait_for("the program's item at the host", host.items)
        for amount, tooltip in (("0,00", "DruckQuota  ausgeschöpft"), ("1,00", "DruckQuota Gering"),
                                ("12,34", "DruckQuota  OK"), ("0,00", "DruckQuota  ausgeschöpft")):
            self.assertEqual(show_message(display, program, balance_text(amount)), "OK")
            harness.wait_for(f'the tooltip "{tooltip}"', lambda: f"'{tooltip}'" in gdbus_call(
                bus, item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem",
                "ToolTip"))
            self.assertEqual(host.items(), [item])


class TrayAfterStart(unittest.TestCase):
    """The session's panel comes up after the program: its icon goes there, the stand-in goes."""

    def start_without_tray(self, env=None, **settings):
        display = Display(self, tray=False)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb", **(env or {})), **settings)
        program.wait_answering()
        harness.wait_for("the desktop window standing in for the tray", lambda: display.desktop_windows(program.pid))
        return display, program

    def test_xembed_tray(self):
        display, program = self.start_without_tray()
        display.start_tray()
        harness.wait_for("the stand-in to go", lambda: not display.desktop_windows(program.pid))
        display.wait_tray_light("gelb")

    def test_statusnotifier_host(self):
        bus = SessionBus(self)
        display, program = self.start_without_tray(bus.env)
        host = TrayHost(self, bus)
        harness.wait_for("the program's item at the host", host.items)
        harness.wait_for("the stand-in to go", lambda: not display.desktop_windows(program.pid))

    def test_desktop_window_that_info_asks_for_stays(self):
        display, program = self.start_without_tray(info=1)
        display.start_tray()
        display.wait_tray_light("gelb")
        self.assertTrue(display.desktop_windows(program.pid))


class WaylandSession(unittest.TestCase):
    """A Wayland compositor (weston, headless) with X beside it, as Xwayland gives it."""

    def weston(self):
        if shutil.which("weston") is None:
            self.skipTest("needs weston")
        runtime = tempfile.mkdtemp(prefix="qm-weston-")
        self.addCleanup(shutil.rmtree, runtime, True)
        compositor = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=wayland-qm",
                                       "--idle-time=0"], env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.stop, compositor)
        self.compositor = compositor
        socket_path = os.path.join(runtime, "wayland-qm")
        harness.wait_for("weston's socket", lambda: os.path.exists(socket_path))
        # The program keeps its own runtime folder: the compositor's socket is named by path.
        return {"WAYLAND_DISPLAY": socket_path, "XDG_SESSION_TYPE": "wayland"}

    def session_env(self, base, wayland):
        env = dict(base, **wayland)
        env.pop("QT_QPA_PLATFORM", None)
        return env

    def test_with_x_the_program_uses_x11(self):
        wayland = self.weston()
        display = Display(self)
        program = Quotamelder(self, env=self.session_env(display.env, wayland), info=1)
        program.wait_answering()
        # On X the window manager's rules hold: the desktop window is where it belongs, on top.
        window = harness.wait_for("the desktop window on the X screen", lambda: display.desktop_windows(program.pid))[0]
        x, y, width, _ = display.geometry(window)
        self.assertEqual((x + width, y), (Display.WIDTH - 10, 10))

    def on_wayland_alone(self):
        """The program answering on weston, with no X to prefer."""
        env = self.session_env(os.environ, self.weston())
        env.pop("DISPLAY", None)
        if os.environ.get("QM_SANITIZED") == "1":
            # Without a GPU, Qt's EGL integration loads the software GL driver, whose few bytes kept
            # until exit LeakSanitizer finds after the driver has unloaded itself, so no name can
            # suppress them. The program draws without GL; an integration that does not exist
            # keeps the driver out.
            env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "none"
        program = Quotamelder(self, env=env, info=1)
        program.wait_answering()
        return program

    def test_without_x_it_runs_on_wayland(self):
        program = self.on_wayland_alone()
        self.assertIs(program.call("quitApplication"), True)
        status = program.wait_exit()
        if status == -signal.SIGABRT and "wl_proxy_unref: Assertion" in program.output():
            # Qt 6.4's Wayland plug-in destroys a window's pending frame callback on the GUI thread
            # and on its frame thread without a lock: a window hidden while its frame is handled
            # aborts the process (later Qt takes a lock). Rare, and outside the program.
            self.skipTest("Qt's Wayland plug-in destroyed a frame callback twice as the window hid")
        self.assertEqual(status, 0, program.output())

    def test_when_the_compositor_goes_the_log_says_so_last(self):
        # Qt's frame thread sees the compositor go as soon as the GUI thread does, and ends the
        # process as soon as it has said so: the line is written before either may end it.
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                program = self.on_wayland_alone()
                self.compositor.kill()
                # Qt ends the process with a failure status of its own: 1 or 255, by its version.
                self.assertIn(program.wait_exit(), (1, 255), program.output())
                lines = program.log_lines()
                self.assertTrue(lines and lines[-1].endswith(" " + DISPLAY_LOST), f"log: {lines!r}")


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
