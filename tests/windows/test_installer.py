"""The installer under Wine, through a rollout's life: a silent install with the print server's
address and the port, the installed program serving on that port, its start at logon and the
firewall's rule; an upgrade while the program runs, which ends it with its last line and keeps
the edited ini; the silent uninstall while a copy runs that the installer cannot ask; and the
firewall's rule for a port the program does not take."""
import glob
import os
import shutil
import sys
import tempfile
import unittest

import wine
from wine import harness

SETUP = None
RECORDER = None
VERSION = os.environ.get("QM_VERSION", "")
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
PROGRAM = r"C:\Program Files\Quotamelder\quotamelder.exe"
NETSH = r'"C:\windows\system32\netsh.exe" advfirewall firewall '
DELETE_RULE = NETSH + 'delete rule name="Quotamelder"'


def add_rule(port):
    return NETSH + f'add rule name="Quotamelder" dir=in action=allow protocol=TCP localport={port} program="{PROGRAM}"'


def read(path):
    with open(path, "rb") as file:
        return file.read()


class Installer(unittest.TestCase):
    def setUp(self):
        self.server = wine.own_address()
        if self.server is None:
            self.skipTest("this machine has no address besides loopback")
        self.prefix = wine.Prefix(self, harness.Display(self))
        self.folder = self.prefix.drive_c("Program Files", "Quotamelder")
        # What the installer asks of the firewall, and a failure as where no firewall runs.
        self.netsh = self.prefix.drive_c("windows", "system32", "netsh.exe")
        shutil.copy(RECORDER, self.netsh)
        self.prefix.env["WINEDLLOVERRIDES"] += ";netsh.exe=n"

    def setup(self, *options):
        done = self.prefix.run(["wine", SETUP, "/S", *options])
        self.assertEqual(done.returncode, 0, done.stderr)

    def firewall_commands(self):
        """The firewall commands run since the last look."""
        try:
            lines = read(self.netsh + ".txt").decode("utf-8").splitlines()
        except FileNotFoundError:
            return []
        os.remove(self.netsh + ".txt")
        return lines

    def start_serving(self, port):
        program = self.prefix.start([PROGRAM])
        self.addCleanup(harness.stop, program)
        harness.wait_for("the listener", lambda: not harness.port_is_free(port))
        self.assertEqual(harness.qmclient.call(self.server, port, harness.body("nop"), harness.LIMIT, self.server),
                         wine.nop_reply(VERSION))
        return program

    def test_install_upgrade_and_uninstall_while_the_program_runs(self):
        port = harness.free_port()
        self.setup(f"/CLIENTIP={self.server}", f"/PORT={port}")
        for name in ("quotamelder.exe", "quotamelder.ini", "Uninstall.exe", "Qt6Core.dll",
                     os.path.join("platforms", "qwindows.dll"), os.path.join("imageformats", "qico.dll")):
            self.assertTrue(os.path.exists(os.path.join(self.folder, name)), name)
        ini_path = os.path.join(self.folder, "quotamelder.ini")
        ini = read(ini_path)
        self.assertIn(f"\r\nClientIP={self.server}\r\n".encode(), ini)
        self.assertIn(f"\r\nPort={port}\r\n".encode(), ini)
        self.assertEqual(self.prefix.registry_value(RUN_KEY, "Quotamelder"), f'"{PROGRAM}"')
        self.assertEqual(self.firewall_commands(), [DELETE_RULE, add_rule(port)])

        # The administrator's edit (a log file, outside the program's folder) and an older
        # program in its place, whose file the upgrade must replace while it runs.
        logs = tempfile.mkdtemp(prefix="qm-wine-log-")
        self.addCleanup(shutil.rmtree, logs, True)
        log = os.path.join(logs, "quotamelder.log")
        self.assertIn(b"\r\nlogDatei=\r\n", ini)
        ini = ini.replace(b"\r\nlogDatei=\r\n", f"\r\nlogDatei={wine.windows_path(log)}\r\n".encode())
        with open(ini_path, "wb") as file:
            file.write(ini)
        exe_path = os.path.join(self.folder, "quotamelder.exe")
        packaged = read(exe_path)
        with open(exe_path, "ab") as file:
            file.write(b"older")
        program = self.start_serving(port)

        self.setup()
        harness.wait_for("the running program's end", lambda: program.poll() is not None)
        lines = wine.log_lines(log).split(b"\r\n")
        self.assertTrue(lines[-2].endswith(harness.LAST_LINE.encode()), lines[-2:])
        self.assertEqual(read(exe_path), packaged, "the upgrade put the new program in place")
        self.assertEqual(read(ini_path), ini, "the upgrade kept the edited ini")
        self.assertEqual(self.firewall_commands(), [DELETE_RULE, add_rule(port)])

        # A copy the uninstaller cannot ask, as another user's session would be: its session
        # folder is not where the uninstaller looks.
        program = self.start_serving(port)
        sessions = glob.glob(self.prefix.drive_c("users", "*", "AppData", "Local", "Quotamelder", "session-*"))
        self.assertEqual(len(sessions), 1, sessions)
        os.rename(sessions[0], sessions[0] + "-elsewhere")
        # The uninstaller runs on from a copy of its own and returns at once.
        self.prefix.run(["wine", os.path.join(self.folder, "Uninstall.exe"), "/S"])
        harness.wait_for("the uninstall", lambda: not os.path.exists(self.folder), limit=harness.LIMIT * 2)
        harness.wait_for("the running program's end", lambda: program.poll() is not None)
        self.assertIsNone(self.prefix.registry_value(RUN_KEY, "Quotamelder"))
        self.assertEqual(self.firewall_commands(), [DELETE_RULE])

        # A port the program does not take, which then listens on its designed one.
        self.setup(f"/CLIENTIP={self.server}", "/PORT=76543")
        self.assertEqual(self.firewall_commands(), [DELETE_RULE, add_rule(7654)])


if __name__ == "__main__":
    wine.exit_unless_tools()
    if len(sys.argv) < 3 or not VERSION:
        sys.exit(f"usage: QM_VERSION=... {sys.argv[0]} SETUP.exe RECORDER.exe [unittest options]")
    SETUP = os.path.abspath(sys.argv.pop(1))
    RECORDER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
