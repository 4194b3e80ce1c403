#!/usr/bin/env python3
"""The program's command line, run without any display: options, exit statuses, and the
administrator's configuration check against real files and the real search order.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

CLEAN = "[Programm]\r\nClientIP=10.0.0.1\r\nPort=7654\r\n[Desktop]\r\nMenue=1\r\n"


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qm-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUOTAMELDER_CONFIG_DIR",
                                   "XDG_STATE_HOME")}
        self.env.update(XDG_RUNTIME_DIR=self.folder, LC_ALL="C.UTF-8", HOME=self.folder)

    def run_program(self, *args, **env):
        done = subprocess.run([harness.PROGRAM, *args], env=dict(self.env, **env), capture_output=True, text=True,
                              timeout=harness.LIMIT, cwd=self.folder)
        return done.returncode, done.stdout, done.stderr

    def check_config(self, ini):
        with open(os.path.join(self.folder, "quotamelder.ini"), "wb") as file:
            file.write(ini if isinstance(ini, bytes) else ini.encode("utf-8"))
        return self.run_program("--check-config", QUOTAMELDER_CONFIG_DIR=self.folder)

    def test_help_and_version_print_to_stdout(self):
        status, out, err = self.run_program("--help")
        self.assertEqual((status, err), (0, ""))
        for option in ("--check-config", "--status", "--quit", "--help", "--version", "quotamelder(1)"):
            self.assertIn(option, out)
        self.assertEqual(self.run_program("--version"), (0, f"quotamelder {harness.VERSION}\n", ""))

    def test_unknown_option_is_named_with_status_2(self):
        status, out, err = self.run_program("--verbose")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("'--verbose'", err)

    def test_without_display_one_line_and_status_1(self):
        status, out, err = self.run_program()
        self.assertEqual(status, 1, err)
        self.assertEqual(err.splitlines(), ["quotamelder: cannot open display (neither DISPLAY nor WAYLAND_DISPLAY "
                                            "is set)"])

    def test_check_config_of_a_clean_file(self):
        status, out, err = self.check_config(CLEAN)
        self.assertEqual((status, err), (0, ""), out)
        path = os.path.join(self.folder, "quotamelder.ini")
        self.assertIn(f"  {path}  <- read\n", out)
        self.assertRegex(out, r"\n  ClientIP +\= 10\.0\.0\.1 +\(file\)\n")
        self.assertRegex(out, r"\n  poorman +\= 2\.00 +\(default\)\n")
        self.assertRegex(out, r"\n  Menue +\= on +\(file\)\n")
        self.assertTrue(out.endswith("No warnings.\n"), out)

    def test_check_config_warns_and_fails(self):
        cases = {
            "Port=99999": "[Programm] Port=99999 is outside 1 to 65535; 7654 is used",
            "Port=12a": "[Programm] Port=12a is no number; the default is used",
            "ClientIP=10.0.0.256": "[Programm] ClientIP=10.0.0.256 is no IPv4 address; 127.0.0.1 is used",
            "ClientIP=10.00.0.1": "[Programm] ClientIP=10.00.0.1 is read as 10.0.0.1; write it so",
            "Prot=1": "[Programm] Prot is not a setting of Quotamelder and is ignored",
            "Balance Datei=/nonexistent/b.txt": "[Programm] Balance Datei: /nonexistent/b.txt does not exist",
            "Icon-Datei-Rot=rot.ico": "[Programm] Icon-Datei-Rot: rot.ico does not exist in the configuration folder",
        }
        for line, warning in cases.items():
            with self.subTest(line):
                status, out, _ = self.check_config(f"[Programm]\r\n{line}\r\n")
                self.assertEqual(status, 1, out)
                self.assertIn(warning, out)
        status, out, _ = self.check_config("[Programme]\r\nClientIP=10.0.0.5\r\n")
        self.assertEqual(status, 1, out)
        self.assertIn("line 1: [Programme] is not a section of Quotamelder; its keys are ignored (did you mean "
                      "[Programm]?)\n", out)
        # Saved in Latin-1: the output stays UTF-8 and says what the bytes would have meant.
        status, out, _ = self.check_config(b"[Programm]\r\nlogDatei=/tmp/sch\xfcler.log\r\n")
        self.assertEqual(status, 1, out)
        self.assertIn("line 2: [Programm] logDatei=/tmp/sch\\xFCler.log is no UTF-8: the file seems saved in another "
                      "encoding (as Latin-1 it reads /tmp/sch\u00fcler.log); save it as UTF-8\n", out)
        self.assertRegex(out, r"\n  logDatei += /tmp/sch\\xFCler\.log +\(file\)\n")
        status, out, _ = self.check_config("[Programm]\r\nPort=1\r\n".encode("utf-16"))
        self.assertEqual(status, 1, out)
        self.assertIn("neither a [Programm] nor a [Desktop] section (saved as UTF-16?)", out)

    def test_check_config_warns_for_a_log_that_is_not_written(self):
        link = os.path.join(self.folder, "link.log")
        os.symlink(os.path.join(self.folder, "target.log"), link)
        cases = {
            "/nonexistent/q.log": "logDatei: /nonexistent/q.log is not written: the folder /nonexistent does not exist",
            link: f"logDatei: {link} is not written: it is a symbolic link",
            self.folder: f"logDatei: {self.folder} is not written: it is no regular file",
        }
        if os.geteuid() == 0:
            foreign = os.path.join(self.folder, "fremd.log")
            with open(foreign, "w", encoding="utf-8"):
                pass
            os.chown(foreign, harness.NOBODY, harness.NOBODY)
            cases[foreign] = f"logDatei: {foreign} is not written: it belongs to another user"
        for path, warning in cases.items():
            with self.subTest(path):
                status, out, _ = self.check_config(f"[Programm]\r\nlogDatei={path}\r\n")
                self.assertEqual(status, 1, out)
                self.assertIn(f"line 2: [Programm] {warning}\n", out)
        # Relative and ~ paths are shown as the program opens them; the state folder it makes.
        status, out, _ = self.check_config("[Programm]\r\nlogDatei=q.log\r\n")
        self.assertRegex(out, rf"\n  logDatei += {re.escape(self.folder)}/\.local/state/quotamelder/q\.log +\(file\)\n")
        self.assertTrue(out.endswith("No warnings.\n"), out)

    def test_status_without_a_running_program_gives_3(self):
        status, out, err = self.run_program("--status")
        self.assertEqual((status, err), (3, ""), out)
        self.assertEqual(out, f"Quotamelder does not run in this session (nothing answers at "
                              f"{self.folder}/quotamelder.socket).\n")

    def test_check_config_names_every_place_searched(self):
        # The LXQt session's entries, below the test's folder; nothing found anywhere.
        dirs = [os.path.join(self.folder, name) for name in ("etc", "etc/xdg", "usr/share")]
        status, out, _ = self.run_program("--check-config", XDG_CONFIG_DIRS=":".join(dirs))
        self.assertEqual(status, 1, out)
        program_folder = os.path.dirname(harness.PROGRAM)
        places = [os.path.join(program_folder, "quotamelder.ini")]
        places += [os.path.join(folder, "quotamelder", "quotamelder.ini") for folder in dirs]
        places += [os.path.join(self.folder, ".config", "quotamelder", "quotamelder.ini"),
                   os.path.join(os.path.dirname(program_folder), "share", "quotamelder", "quotamelder.ini")]
        self.assertEqual([line.strip() for line in out.splitlines()[1:len(places) + 1]], places)
        self.assertIn("No quotamelder.ini found", out)


if __name__ == "__main__":
    harness.main()
