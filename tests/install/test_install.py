#!/usr/bin/env python3
"""`cmake --install` of a build: every file where the desktop, the icon theme and Debian
look for it, both with --prefix and as the package installs it (/usr, staged with DESTDIR);
the package's defaults name every key with its default and pass the check, no file stands
where the administrator's goes, the
manual page names every option and key; and the installed program takes its configuration
from its own folder alone, else from every folder of XDG_CONFIG_DIRS, whose keys win, and the
user's for the keys they leave unset.

Usage: test_install.py CMAKE BUILD_DIR [unittest options]
"""

import configparser
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))
import harness  # noqa: E402

CMAKE = BUILD = None  # from the command line
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128)
EXAMPLE_KEYS = {
    "Programm": ["ClientIP", "Port", "poorman", "Balance Datei", "debug", "logDatei", "logDateiMaxMB", "AlleErlauben", "Tolerant",
                 "Icon-Datei-Gruen", "Icon-Datei-Gelb", "Icon-Datei-Rot"],
    "Desktop": ["Menue", "Info", "XPos", "YPos", "FontFarbe", "FensterFarbe", "gruen", "gelb", "rot"],
}


def install(prefix, destdir=None):
    """Installs the build; returns the folder that stands for / in the result."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    done = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], env=env, capture_output=True, text=True,
                          timeout=harness.LIMIT)
    if done.returncode != 0:
        raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")
    return destdir or "/"


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str  # keys are case-sensitive
    if not parser.read(path, encoding="utf-8"):
        raise AssertionError(f"no desktop entry at {path}")
    return parser["Desktop Entry"]


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


class Layout(unittest.TestCase):
    """Each layout: where the data files and the system configuration land below the root."""

    def layouts(self):
        folder = tempfile.mkdtemp(prefix="qm-install-")
        self.addCleanup(shutil.rmtree, folder, True)
        prefix = os.path.join(folder, "prefix")
        staged = os.path.join(folder, "staged")
        return {
            "prefix": (install(prefix), prefix.lstrip("/"), prefix.lstrip("/") + "/etc"),
            "package": (install("/usr", destdir=staged), "usr", "etc"),
        }

    def test_every_file_is_where_it_belongs(self):
        for name, (root, data_root, sysconf) in self.layouts().items():
            with self.subTest(name):
                def path(*parts):
                    return os.path.join(root, *parts)

                program = path(data_root, "bin", "quotamelder")
                self.assertTrue(os.access(program, os.X_OK), program)

                menu = desktop_entry(path(data_root, "share", "applications", "quotamelder.desktop"))
                autostart = desktop_entry(path(sysconf, "xdg", "autostart", "quotamelder.desktop"))
                for entry in (menu, autostart):
                    self.assertEqual(entry["Type"], "Application")
                    self.assertEqual(entry["Exec"], os.path.basename(program))
                    self.assertEqual(entry["Icon"], "quotamelder")
                # The tray must be there before the icon is added.
                self.assertIn(int(autostart["X-GNOME-Autostart-Delay"]), range(1, 31))
                self.assertEqual(autostart["X-KDE-autostart-after"], "panel")

                icons = path(data_root, "share", "icons", "hicolor")
                svg = ElementTree.parse(os.path.join(icons, "scalable", "apps", "quotamelder.svg")).getroot()
                self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
                for size in ICON_SIZES:
                    self.assertEqual(png_size(os.path.join(icons, f"{size}x{size}", "apps", "quotamelder.png")),
                                     (size, size))

                docs = path(data_root, "share", "doc", "quotamelder")
                for name in ("README.md", "liesmich", "copyright", "changelog.gz"):
                    self.assertTrue(os.path.isfile(os.path.join(docs, name)), name)
                self.assertTrue(os.path.isfile(path(data_root, "share", "quotamelder", "quotamelder.ini")))
                # The administrator's file is written at installation, never shipped.
                self.assertFalse(os.path.exists(path(sysconf, "xdg", "quotamelder")))
                self.assertTrue(os.path.isfile(path(data_root, "share", "man", "man1", "quotamelder.1.gz")))

    def test_desktop_entries_pass_the_validator(self):
        validator = shutil.which("desktop-file-validate")
        if validator is None:
            self.skipTest("needs desktop-file-validate (desktop-file-utils)")
        root, data_root, sysconf = self.layouts()["prefix"]
        for entry in (os.path.join(root, data_root, "share", "applications", "quotamelder.desktop"),
                      os.path.join(root, sysconf, "xdg", "autostart", "quotamelder.desktop")):
            with self.subTest(entry):
                done = subprocess.run([validator, entry], capture_output=True, text=True, timeout=harness.LIMIT)
                problems = [line for line in done.stdout.splitlines() if " error: " in line or " warning: " in line]
                self.assertEqual((done.returncode, problems), (0, []), done.stdout)

    def test_package_defaults_name_every_key_with_its_default(self):
        root, data_root, _ = self.layouts()["package"]
        with open(os.path.join(root, data_root, "share", "quotamelder", "quotamelder.ini"), encoding="utf-8") as file:
            lines = [line.strip() for line in file]
        # This workstation only, and no log file that a fresh install would write.
        self.assertIn("ClientIP=127.0.0.1", lines)
        self.assertIn("logDatei=", lines)
        found = {}  # (section, key): the comment above it
        section = comment = None
        after_key = False
        for line in lines:
            if line.startswith("["):
                section, comment = line.strip("[]"), None
            elif line.startswith(";"):
                comment = line if after_key or comment is None else comment + " " + line
            elif "=" in line:
                # Keys that follow one another share the comment above the first of them.
                found[(section, line.split("=", 1)[0].strip())] = comment or ""
            else:
                comment = None
            after_key = "=" in line and not line.startswith(";")
        for section, keys in EXAMPLE_KEYS.items():
            for key in keys:
                with self.subTest(f"[{section}] {key}"):
                    self.assertIn((section, key), found)
                    self.assertIn("default", found[(section, key)].lower())


    def test_manual_page_names_every_option_and_key(self):
        root, data_root, _ = self.layouts()["package"]
        with gzip.open(os.path.join(root, data_root, "share", "man", "man1", "quotamelder.1.gz"), "rt",
                       encoding="utf-8") as file:
            page = file.read().replace("\\-", "-")
        names = ["--check-config", "--help", "--version", "logDateiMaxMB"]
        names += [key for keys in EXAMPLE_KEYS.values() for key in keys]
        for name in names:
            with self.subTest(name):
                self.assertIn(name, page)


class ConfigurationFolders(unittest.TestCase):
    """The installed program, QUOTAMELDER_CONFIG_DIR unset, with its own system folder."""

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="qm-install-")
        self.addCleanup(shutil.rmtree, folder, True)
        install(os.path.join(folder, "prefix"))
        self.bin = os.path.join(folder, "prefix", "bin")
        self.system = os.path.join(folder, "xdg")
        os.makedirs(os.path.join(self.system, "quotamelder"))
        home = os.path.join(folder, "home")
        os.mkdir(home)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("QUOTAMELDER_CONFIG_DIR", "XDG_CONFIG_HOME")}
        self.env.update(HOME=home, XDG_CONFIG_DIRS=self.system, XDG_RUNTIME_DIR=folder, QT_QPA_PLATFORM="offscreen",
                        LC_ALL="C.UTF-8")
        self.folder = folder

    def write_config(self, folder, port):
        """A file that serves this machine, on port unless that is None."""
        with open(os.path.join(folder, "quotamelder.ini"), "w", encoding="utf-8") as file:
            file.write("[Programm]\r\nClientIP=127.0.0.1\r\n" + (f"Port={port}\r\n" if port else ""))

    def answering_port(self, ports):
        """Starts the installed program and returns the one of ports where it answers "nop"."""
        process = subprocess.Popen([os.path.join(self.bin, "quotamelder")], env=self.env, cwd=self.folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.stop, process)

        def answering():
            if process.poll() is not None:
                raise AssertionError(f"the installed program ended with {process.returncode}")
            for port in ports:
                try:
                    if harness.decode(harness.qmclient.call("127.0.0.1", port, harness.body("nop"), 5)) is True:
                        return port
                except ConnectionRefusedError:
                    pass
            return None

        port = harness.wait_for("the installed program to answer on one of its ports", answering)
        harness.qmclient.call("127.0.0.1", port, harness.body("quitApplication"), 5)
        self.assertEqual(process.wait(harness.LIMIT), 0)
        return port

    def test_administrators_folders_in_order_then_the_users_for_what_they_leave_unset(self):
        # As Debian's LXQt session sets it: /etc:/etc/xdg:/usr/share, here below the test's folder.
        etc, share = os.path.join(self.folder, "etc"), os.path.join(self.folder, "share")
        self.env["XDG_CONFIG_DIRS"] = f"{etc}:{self.system}:{share}"
        user = os.path.join(self.env["HOME"], ".config", "quotamelder")
        os.makedirs(user)
        ports = {name: harness.free_port() for name in ("user", "system", "share")}
        folders = {"user": user, "system": os.path.join(self.system, "quotamelder"),
                   "share": os.path.join(share, "quotamelder")}
        for name, folder in folders.items():
            os.makedirs(folder, exist_ok=True)
            self.write_config(folder, ports[name])
        self.assertEqual(self.answering_port(ports.values()), ports["system"])
        # A folder of the administrator's that leaves the port unset leaves it to the next one.
        self.write_config(folders["system"], None)
        self.assertEqual(self.answering_port(ports.values()), ports["share"])
        os.remove(os.path.join(folders["share"], "quotamelder.ini"))
        self.assertEqual(self.answering_port(ports.values()), ports["user"])

    def test_users_file_of_one_key_keeps_the_administrators_address(self):
        with open(os.path.join(self.system, "quotamelder", "quotamelder.ini"), "w", encoding="utf-8") as file:
            file.write("[Programm]\nClientIP=10.0.0.5\n")
        user = os.path.join(self.env["HOME"], ".config", "quotamelder")
        os.makedirs(user)
        with open(os.path.join(user, "quotamelder.ini"), "w", encoding="utf-8") as file:
            file.write("[Desktop]\nInfo=1\n[Programm]\nClientIP=127.0.0.1\n")
        done = subprocess.run([os.path.join(self.bin, "quotamelder"), "--check-config"], capture_output=True, text=True,
                              env=self.env, timeout=harness.LIMIT)
        admin = os.path.join(self.system, "quotamelder", "quotamelder.ini")
        self.assertRegex(done.stdout, rf"\n  ClientIP +\= 10\.0\.0\.5 +\({admin}\)\n")
        self.assertRegex(done.stdout, rf"\n  Info +\= 1 +\({os.path.join(user, 'quotamelder.ini')}\)\n")
        self.assertIn(f"line 4: [Programm] ClientIP=127.0.0.1 is ignored: the administrator's {admin} sets it in "
                      "line 2\n", done.stdout)
        self.assertEqual(done.returncode, 1, done.stdout)

    def test_package_defaults_are_read_last_and_pass_the_check(self):
        defaults = os.path.join(self.folder, "prefix", "share", "quotamelder", "quotamelder.ini")
        done = subprocess.run([os.path.join(self.bin, "quotamelder"), "--check-config"], capture_output=True, text=True,
                              env=self.env, timeout=harness.LIMIT)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertIn(f"  {defaults}  <- read (the package's defaults)\n", done.stdout)
        self.assertRegex(done.stdout, rf"\n  ClientIP +\= 127\.0\.0\.1 +\(file\)\n")

    def test_own_folder_first_then_the_system_configuration(self):
        own, system = harness.free_port(), harness.free_port()
        self.write_config(os.path.join(self.system, "quotamelder"), system)
        self.assertEqual(self.answering_port((own, system)), system)
        self.write_config(self.bin, own)
        self.assertEqual(self.answering_port((own, system)), own)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} CMAKE BUILD_DIR [unittest options]")
    CMAKE, BUILD = sys.argv.pop(1), os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
