#!/usr/bin/env python3
"""A shared machine: other users' programs reach the loopback address as well as this user's.
The real program runs as one user; real clients of three users call it over TCP."""

import os
import pwd
import shutil
import signal
import subprocess
import unittest

import harness
import qmclient
from harness import LIMIT, NOBODY, Quotamelder, body

CLIENT = os.path.join(harness.REPO, "tools", "qmclient.py")
STRANGER = "qm-stranger"


def throwaway_user(test):
    """The uid of a user with no home and no login, made for this test when there is none."""
    try:
        return pwd.getpwnam(STRANGER).pw_uid
    except KeyError:
        pass
    # Another run may make it at the same moment: the lookup after counts.
    made = subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", STRANGER],
                          capture_output=True, timeout=LIMIT).returncode == 0
    if made:
        test.addCleanup(subprocess.run, ["userdel", STRANGER], capture_output=True, timeout=LIMIT)
    return pwd.getpwnam(STRANGER).pw_uid


def call_as(uid, port, *call):
    """True when the call of the user uid was answered, False when it was refused."""
    done = subprocess.run(harness.as_user(uid, ["python3", CLIENT, "--port", str(port), "--timeout", str(LIMIT),
                                                *call]), capture_output=True, text=True, timeout=2 * LIMIT)
    if done.returncode not in (0, 1):
        raise AssertionError(f"the client failed: {done.stderr}")
    return done.returncode == 0


def send_and_close_as(uid, port, method):
    """The call of the user uid sent whole, and its socket closed without waiting for the reply."""
    sender = "import socket, sys\nwith socket.create_connection(('127.0.0.1', int(sys.argv[1]))) as s:\n" \
             "    s.sendall(sys.stdin.buffer.read())\n"
    payload = body(method)
    subprocess.run(harness.as_user(uid, ["python3", "-c", sender, str(port)]),
                   input=qmclient.build_header("127.0.0.1", port, len(payload)) + payload,
                   check=True, capture_output=True, timeout=LIMIT)


class LocalUsers(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the program and its clients as other users")
        missing = [tool for tool in ("setpriv", "useradd", "userdel") if shutil.which(tool) is None]
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")

    def test_only_this_users_and_roots_programs_are_served(self):
        stranger = throwaway_user(self)
        program = Quotamelder(self, user=NOBODY)
        program.wait_answering()
        for who, uid, served in (("this user", NOBODY, True), ("root", 0, True), ("another user", stranger, False)):
            with self.subTest(who):
                self.assertEqual(call_as(uid, program.port, "nop"), served)
        program.wait_log(f"Die Verbindung von 127.0.0.1 gehört dem Benutzer mit der UID {stranger}, nicht diesem "
                         f"Benutzer (UID {NOBODY}). Die Verbindung wird deshalb beendet.", whole=True)
        # Another user cannot end the program either.
        self.assertFalse(call_as(stranger, program.port, "quitApplication"))
        self.assertTrue(call_as(NOBODY, program.port, "nop"))
        self.assertTrue(call_as(NOBODY, program.port, "quitApplication"))
        self.assertEqual(program.wait_exit(), 0, program.output())

    def test_a_call_whose_sender_has_gone_before_its_accept_is_refused(self):
        # Its socket is kept by the kernel without an owner (in time-wait or orphaned), which the
        # kernel reports as root's: it must not pass for a print server on this machine.
        stranger = throwaway_user(self)
        program = Quotamelder(self, user=NOBODY)
        program.wait_answering()
        os.kill(program.pid, signal.SIGSTOP)
        try:
            send_and_close_as(stranger, program.port, "quitApplication")
        finally:
            os.kill(program.pid, signal.SIGCONT)
        program.wait_log(f"Die Verbindung von 127.0.0.1 hat keinen bekannten Benutzer, nicht diesem Benutzer "
                         f"(UID {NOBODY}). Die Verbindung wird deshalb beendet.", whole=True)
        self.assertTrue(call_as(NOBODY, program.port, "nop"))
        self.assertIsNone(program.process.poll(), program.output())


if __name__ == "__main__":
    harness.main()
