"""The installer under Wine: a silent install with the print server's address and the port,
the installed program serving on that port, its start at logon, and the silent uninstall."""
import configparser
import os
import sys
import unittest

import wine
from wine import harness

SETUP = None
VERSION = os.environ.get("QM_VERSION", "")
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"


class Installer(unittest.TestCase):
    def test_silent_install_serves_and_uninstall_removes_it_all(self):
        server = wine.own_address()
        if server is None:
            self.skipTest("this machine has no address besides loopback")
        display = harness.Display(self)
        prefix = wine.Prefix(self, display)
        port = harness.free_port()
        done = prefix.run(["wine", SETUP, "/S", f"/CLIENTIP={server}", f"/PORT={port}"])
        self.assertEqual(done.returncode, 0, done.stderr)
        folder = prefix.drive_c("Program Files", "Quotamelder")
        for name in ("quotamelder.exe", "quotamelder.ini", "Uninstall.exe", "Qt6Core.dll",
                     os.path.join("platforms", "qwindows.dll")):
            self.assertTrue(os.path.exists(os.path.join(folder, name)), name)
        ini = configparser.ConfigParser(interpolation=None)
        ini.read(os.path.join(folder, "quotamelder.ini"), encoding="utf-8")
        self.assertEqual((ini["Programm"]["ClientIP"], ini["Programm"]["Port"]), (server, str(port)))
        self.assertEqual(prefix.registry_value(RUN_KEY, "Quotamelder"),
                         r'"C:\Program Files\Quotamelder\quotamelder.exe"')

        program = prefix.start([r"C:\Program Files\Quotamelder\quotamelder.exe"])
        self.addCleanup(harness.stop, program)
        harness.wait_for("the listener", lambda: not harness.port_is_free(port))
        self.assertEqual(harness.qmclient.call(server, port, harness.body("nop"), harness.LIMIT, server),
                         wine.nop_reply(VERSION))
        harness.qmclient.call(server, port, harness.body("quitApplication"), harness.LIMIT, server)
        harness.wait_for("the program's end", lambda: program.poll() is not None)

        # The uninstaller runs on from a copy of its own and returns at once.
        prefix.run(["wine", os.path.join(folder, "Uninstall.exe"), "/S"])
        harness.wait_for("the uninstall", lambda: not os.path.exists(folder), limit=harness.LIMIT * 2)
        self.assertIsNone(prefix.registry_value(RUN_KEY, "Quotamelder"))


if __name__ == "__main__":
    wine.exit_unless_tools()
    if len(sys.argv) < 2 or not VERSION:
        sys.exit(f"usage: QM_VERSION=... {sys.argv[0]} SETUP.exe [unittest options]")
    SETUP = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
