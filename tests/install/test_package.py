#!/usr/bin/env python3
"""The Debian package with the real dpkg and debconf, each test in a throwaway copy of this
machine (an overlay of / in a mount namespace of its own, so nothing reaches the system):
preseeded answers install without a question; the administrator's file is written from the
answers, kept on upgrades, whatever the package's defaults do, changed by dpkg-reconfigure
and removed by a purge; an upgrade from 1.7, which shipped that file as a conffile, keeps an
edited one and replaces an unedited one with the answers.

Usage (as root): test_package.py PACKAGE.deb [--old PACKAGE-1.7.deb] [unittest options]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

NEW = OLD = None  # from the command line
LIMIT = 120  # seconds for one step
ADMIN_FILE = "/etc/xdg/quotamelder/quotamelder.ini"
DEFAULTS_FILE = "/usr/share/quotamelder/quotamelder.ini"
QUESTION = "IPv4 address of the print server"
# As configuration-management tools run dpkg: no terminal, no question, no conffile prompt.
UNATTENDED = {"DEBIAN_FRONTEND": "noninteractive"}


class Sandbox:
    """A copy of this machine whose changes go to a folder of their own."""

    def __init__(self, test):
        self.folder = tempfile.mkdtemp(prefix="qm-package-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        for name in ("upper", "work", "root"):
            os.mkdir(os.path.join(self.folder, name))
        os.mkdir(os.path.join(self.folder, "upper", "qm-debs"))

    def add(self, deb):
        """Puts a package file where the sandbox sees it; returns its path there."""
        shutil.copy(deb, os.path.join(self.folder, "upper", "qm-debs"))
        return "/qm-debs/" + os.path.basename(deb)

    def run(self, script, stdin=b"", env=None, check=True, terminal=False):
        """Runs script in the sandbox; with terminal, on a terminal of its own that stdin is typed
        into (debconf's teletype front end needs one since Debian 13)."""
        f = self.folder
        shell = 'script -qec "$0" /dev/null' if terminal else '/bin/sh -ec "$0"'
        enter = (f"mount -t overlay overlay -o lowerdir=/,upperdir={f}/upper,workdir={f}/work {f}/root && "
                 f"mount --rbind /dev {f}/root/dev && mount --bind /proc {f}/root/proc && "
                 f"exec chroot {f}/root {shell}")
        environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LC_ALL": "C.UTF-8",
                       **(env or {})}
        done = subprocess.run(["unshare", "--mount", "--fork", "sh", "-c", enter, script], input=stdin,
                              capture_output=True, env=environment, timeout=LIMIT)
        output = done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
        if check and done.returncode != 0:
            raise AssertionError(f"{script!r} ended with {done.returncode}:\n{output}")
        return done.returncode, output

    def read(self, path):
        return self.run(f"cat {path}")[1]

    def preseed(self, clientip, port):
        self.run("debconf-set-selections", stdin=(f"quotamelder quotamelder/clientip string {clientip}\n"
                                                  f"quotamelder quotamelder/port string {port}\n").encode())

    def install(self, deb, env=None, terminal=False):
        """dpkg -i with nothing to read, as an unattended upgrade runs it; returns the output."""
        return self.run(f"dpkg --refuse-confold -i {deb} </dev/null", env=env or UNATTENDED, terminal=terminal)[1]

    def check_config(self):
        """The installed program's report for a user without files of his own."""
        return self.run("mkdir -p /tmp/user && HOME=/tmp/user quotamelder --check-config", check=False)[1]


def changed_package(deb, folder, version):
    """The package again with another version and other defaults: poorman 3.00."""
    tree = os.path.join(folder, "tree-" + version)
    subprocess.run(["dpkg-deb", "-R", deb, tree], check=True, timeout=LIMIT)
    control = os.path.join(tree, "DEBIAN", "control")
    with open(control, encoding="utf-8") as file:
        text = re.sub(r"(?m)^Version: .*$", f"Version: {version}", file.read())
    with open(control, "w", encoding="utf-8") as file:
        file.write(text)
    with open(os.path.join(tree, "DEBIAN", "conffiles"), encoding="utf-8") as file:
        conffiles = file.read().split()
    # 1.7 shipped its defaults as the conffile in /etc/xdg.
    defaults = ADMIN_FILE if ADMIN_FILE in conffiles else DEFAULTS_FILE
    path = os.path.join(tree, defaults.lstrip("/"))
    with open(path, encoding="utf-8") as file:
        text = file.read()
    assert "poorman=2.00\n" in text, path
    with open(path, "w", encoding="utf-8") as file:
        file.write(text.replace("poorman=2.00\n", "poorman=3.00\n"))
    out = os.path.join(folder, f"quotamelder_{version}.deb")
    subprocess.run(["dpkg-deb", "--root-owner-group", "-b", tree, out], check=True, capture_output=True,
                   timeout=LIMIT)
    return out


def setting(report, key):
    """The value and the source of one setting in a --check-config report."""
    found = re.search(rf"\n  {re.escape(key)} += (.*?) +\((.*)\)\n", report)
    if not found:
        raise AssertionError(f"no {key} in:\n{report}")
    return found.groups()


class Package(unittest.TestCase):
    def setUp(self):
        self.box = Sandbox(self)
        self.new = self.box.add(NEW)

    def old(self):
        if not OLD:
            self.skipTest("needs the 1.7 package (--old)")
        return self.box.add(OLD)

    def version(self):
        return self.box.run("dpkg-query -W -f='${Version} ${Status}' quotamelder")[1]

    def test_preseeded_install_edit_and_unattended_upgrade_keep_the_administrators_file(self):
        self.box.preseed("10.0.0.5", "7700")
        # A front end that would ask on the terminal: the preseeded answers leave it nothing to ask.
        out = self.box.install(self.new, env={"DEBIAN_FRONTEND": "teletype"}, terminal=True)
        self.assertNotIn(QUESTION, out)
        admin = self.box.read(ADMIN_FILE)
        self.assertIn("\n[Programm]\nClientIP=10.0.0.5\nPort=7700\n", admin)
        self.assertEqual(setting(self.box.check_config(), "ClientIP"), ("10.0.0.5", ADMIN_FILE))

        # The administrator edits by hand; then comes a package whose defaults changed.
        self.box.run(f"sed -i 's/^ClientIP=.*/ClientIP=10.0.0.6/' {ADMIN_FILE} && echo 'AlleErlauben=1' >>{ADMIN_FILE}")
        edited = self.box.read(ADMIN_FILE)
        self.box.install(self.box.add(changed_package(NEW, self.box.folder, "99.0")))
        self.assertEqual(self.version(), "99.0 install ok installed")
        self.assertEqual(self.box.read(ADMIN_FILE), edited)
        report = self.box.check_config()
        self.assertEqual(setting(report, "ClientIP"), ("10.0.0.6", ADMIN_FILE))
        self.assertEqual(setting(report, "AlleErlauben"), ("on", ADMIN_FILE))
        self.assertEqual(setting(report, "poorman"), ("3.00", DEFAULTS_FILE))
        self.assertIn("10.0.0.6", self.box.run("debconf-show quotamelder")[1])

    def test_reconfigure_changes_the_answers_only_and_purge_removes_the_file(self):
        self.box.preseed("10.0.0.5", "7700")
        self.box.install(self.new)
        # Kept in a central place, the file is a link there: the answers are written through it.
        self.box.run(f"echo 'XPos=5' >>{ADMIN_FILE} && mkdir -p /srv && mv {ADMIN_FILE} /srv/qm.ini && "
                     f"ln -s /srv/qm.ini {ADMIN_FILE}")
        # The teletype front end reads the answers from its terminal, one line each.
        self.box.run("dpkg-reconfigure -fteletype quotamelder", stdin=b"10.0.0.7\n7700\n", terminal=True)
        self.assertIn("\n[Programm]\nClientIP=10.0.0.7\nPort=7700\nXPos=5\n", self.box.read("/srv/qm.ini"))
        self.box.run(f"test -L {ADMIN_FILE}")
        # An answer that is no address is asked again; an empty one leaves the key out.
        _, out = self.box.run("dpkg-reconfigure -fteletype quotamelder", stdin=b"10.0.0.300\n10.0.0.8\n\n",
                              terminal=True)
        self.assertIn("Invalid answer: 10.0.0.300", out)
        self.assertIn("ClientIP=10.0.0.8\nXPos=5\n", self.box.read(ADMIN_FILE))
        self.box.run("dpkg --purge quotamelder")
        self.assertEqual(self.box.run("ls /etc/xdg", check=False)[1].split().count("quotamelder"), 0)
        self.assertIn("ClientIP=10.0.0.8\n", self.box.read("/srv/qm.ini"))
        self.assertEqual(self.box.run("debconf-show quotamelder")[1], "")

    def test_upgrade_from_the_package_that_shipped_a_conffile_keeps_an_edited_file(self):
        self.box.install(self.old())
        self.box.run(f"sed -i 's/^ClientIP=.*/ClientIP=10.0.0.8/' {ADMIN_FILE}")
        edited = self.box.read(ADMIN_FILE)
        # The edited file answers the new questions: even a front end that could ask has nothing to ask.
        out = self.box.install(self.new, env={"DEBIAN_FRONTEND": "teletype"}, terminal=True)
        self.assertNotIn(QUESTION, out)
        self.assertEqual(self.box.read(ADMIN_FILE), edited)
        self.assertEqual(setting(self.box.check_config(), "ClientIP"), ("10.0.0.8", ADMIN_FILE))
        # Later upgrades, whose defaults change, leave it alone too.
        self.box.install(self.box.add(changed_package(NEW, self.box.folder, "99.0")))
        self.assertEqual(self.box.read(ADMIN_FILE), edited)

    def test_upgrade_from_the_package_that_shipped_a_conffile_replaces_an_unedited_one(self):
        self.box.install(self.old())
        self.box.preseed("10.0.0.9", "7654")
        self.box.install(self.new)
        admin = self.box.read(ADMIN_FILE)
        self.assertIn("\n[Programm]\nClientIP=10.0.0.9\nPort=7654\n", admin)
        # Only the answers: every other key is left to the users and the package's defaults.
        self.assertNotIn("logDatei", admin)


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args or os.geteuid() != 0:
        sys.exit(f"usage (as root): {sys.argv[0]} PACKAGE.deb [--old PACKAGE-1.7.deb] [unittest options]")
    NEW = os.path.abspath(args.pop(0))
    if args[:1] == ["--old"]:
        OLD = os.path.abspath(args[1])
        del args[:2]
    unittest.main(argv=[sys.argv[0], *args], verbosity=2)
