"""dist/quotamelder.exe under Wine, in a folder whose name has umlauts, with openbox and an
XEmbed tray: the four calls, an .ico file named in the ini, the port another program holds,
the log's last line, and the desktop window's place kept in the user's local application data."""
import glob
import os
import shutil
import socket
import sys
import tempfile
import unittest

import wine
from wine import harness

DIST = None
VERSION = os.environ.get("QM_VERSION", "")


class WindowsProgram(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display(self, desktop=True)
        self.prefix = wine.Prefix(self, self.display)
        self.folder = os.path.join(tempfile.mkdtemp(prefix="qm-win-"), "Prüfung Jürgen")
        self.addCleanup(shutil.rmtree, os.path.dirname(self.folder), True)
        shutil.copytree(DIST, self.folder)
        self.log = os.path.join(self.folder, "quotamelder.log")

    def start(self, port, client_ip="127.0.0.1", **settings):
        harness.write_config(self.folder, port, wine.windows_path(self.log), client_ip=client_ip, **settings)
        program = self.prefix.start([os.path.join(self.folder, "quotamelder.exe")])
        self.addCleanup(harness.stop, program)
        harness.wait_for("the start message", lambda: os.path.exists(self.log) and b"ist gestartet" in
                         wine.log_lines(self.log))
        return program

    def dialog(self, title):
        return harness.wait_for(f'the window "{title}"', lambda: self.display.xdotool(
            "search", "--onlyvisible", "--name", f"^{title}$"))[0]

    def test_calls_from_a_folder_with_umlauts(self):
        # A print server of this machine's own address: Wine cannot name the owner of a Linux
        # process's loopback socket, which the program asks for a loopback peer only.
        server = wine.own_address()
        if server is None:
            self.skipTest("this machine has no address besides loopback")
        port = harness.free_port()
        # An icon file of the ini, read by the image plug-in beside the program: the log would
        # say, before the start message, that it is no picture it can read.
        wine.write_ico(os.path.join(self.folder, "gruen.ico"), (255, 0, 255))
        program = self.start(port, server, programm={"Icon-Datei-Gruen": "gruen.ico"})
        self.assertNotIn(b"gruen.ico ist kein lesbares Bild", wine.log_lines(self.log))
        harness.wait_for("the listener", lambda: not harness.port_is_free(port))

        def call(method, *args, **kwargs):
            return harness.qmclient.call(server, port, harness.body(method, *args, **kwargs), harness.LIMIT, server)

        self.assertEqual(call("nop"), wine.nop_reply(VERSION), wine.log_lines(self.log))

        confirmation = wine.PendingCall(server, port, harness.body("showDialog", "Druckauftrag drucken?", "1"))
        self.display.press(self.dialog("Quotamelder"), "Return")
        self.assertEqual(confirmation.result(), "OK")

        entries = [("Benutzer", "user", "max"), ("Kennwort", "password", "geheim")]
        asked = wine.PendingCall(server, port, harness.body("askDatas", entries=entries))
        # Return in the first entry moves on to the last, where it confirms.
        self.display.press(self.dialog("Bitte Daten eingeben"), "Return", "Return")
        self.assertEqual(asked.result(), {"isValid": True, "user": "max", "password": "geheim"})

        call("quitApplication")
        harness.wait_for("the program's end", lambda: program.poll() is not None)
        text = wine.log_lines(self.log)
        lines = text.split(b"\r\n")
        self.assertEqual(lines[-1], b"", "the log ends with a line end")
        self.assertTrue(lines[-2].endswith(harness.LAST_LINE.encode()), lines[-2])
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "every line ends in CR LF")

    def test_desktop_window_keeps_its_place_in_the_local_application_data(self):
        self.start(harness.free_port(), info=1)
        desktop = self.dialog("Quotamelder")
        x, y, _, height = self.display.geometry(desktop)
        # A drag with the left button, grabbed by the middle line.
        self.display.xdotool("mousemove", "--sync", str(x + 60), str(y + height // 2))
        self.display.xdotool("mousedown", "1")
        for step in range(1, 11):
            self.display.xdotool("mousemove", "--sync", str(x + 60 - 40 * step), str(y + height // 2 + 30 * step))
        self.display.xdotool("mouseup", "1")
        moved = (x - 400, y + 300)
        harness.wait_for("the desktop window at its new place", lambda: self.display.geometry(desktop)[:2] == moved)
        # %LOCALAPPDATA%\Quotamelder, whose name Windows compares without case.
        files = os.path.join(self.prefix.drive_c("users"), "*", "AppData", "Local", "[Qq]uotamelder", "desktop-place")
        place = harness.wait_for("the place in the local application data", lambda: glob.glob(files))
        self.assertEqual(len(place), 1, place)
        with open(place[0], encoding="ascii") as file:
            self.assertEqual(file.read(), f"{moved[0]} {moved[1]}\n")

    def test_port_held_by_another_program(self):
        with socket.socket() as holder:
            holder.bind(("0.0.0.0", 0))
            holder.listen()
            program = self.start(holder.getsockname()[1])
            harness.wait_for("the listen error", lambda: b"[10048]" in wine.log_lines(self.log))
            self.assertIsNone(program.poll(), "the program stays in the tray")


if __name__ == "__main__":
    wine.exit_unless_tools()
    if len(sys.argv) < 2 or not VERSION:
        sys.exit(f"usage: QM_VERSION=... {sys.argv[0]} DIST [unittest options]")
    DIST = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
