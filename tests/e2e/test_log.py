#!/usr/bin/env python3
"""The log against peers that send huge requests and paths that are no regular file.

A request body of the largest size the program takes, that is no method call: every such
request makes log lines of a megabyte, for the file and for the debug window.
"""

import errno
import os
import socket
import tempfile
import time
import unittest

import harness
import qmclient
from harness import LIMIT, Quotamelder, on_screen

FAILED_BODY = b"x" * (1024 * 1024)
CUT = "[gekürzt, ganze Länge: "
# What a program leaves in its folder, which is also its runtime folder here.
SESSION_FILES = {"output.txt", "quotamelder.ini", "quotamelder.lock", "quotamelder.socket"}


def send_failed_body(program):
    """The program's reply (none is due) until it closes the connection, which it does at the
    refusal of the body, perhaps while the rest of it is still on the way (then by a reset)."""
    with socket.create_connection(("127.0.0.1", program.port), timeout=LIMIT) as sock:
        chunks = []
        try:
            sock.sendall(qmclient.build_header("127.0.0.1", program.port, len(FAILED_BODY)))
            sock.sendall(FAILED_BODY)
            sock.shutdown(socket.SHUT_WR)
            while chunk := sock.recv(65536):
                chunks.append(chunk)
        except OSError as error:
            # The reset can already have come when the sending side is shut.
            if error.errno not in (errno.EPIPE, errno.ECONNRESET, errno.ENOTCONN):
                raise
        return b"".join(chunks)


class HugeRequests(unittest.TestCase):
    def test_nop_is_answered_at_once_while_the_debug_window_shows_three_failed_bodies(self):
        display, program = on_screen(self, debug=1)
        window = display.debug_window(program.pid)
        for _ in range(3):
            self.assertEqual(send_failed_body(program), b"", "a body that is no call gets no reply")
        started = time.monotonic()
        self.assertIs(program.call("nop"), True)
        seconds = time.monotonic() - started
        print(f"\n  nop after three failed 1 MiB bodies, debug window open: {seconds * 1000:.1f} ms", flush=True)
        # ctest keeps the picture in the build folder; run by hand it goes with the program's folder.
        shots = os.environ.get("QM_SHOTS_DIR") or program.folder
        os.makedirs(shots, exist_ok=True)
        display.shoot(os.path.join(shots, "e2e-debugform-cut.png"), window=window)
        self.assertLess(seconds, 0.1)

        # The file keeps each text bounded too, and says how long it was.
        program.wait_log_count(CUT, 3)
        lines = program.log_lines()
        self.assertLess(max(len(line) for line in lines), 70 * 1024)


class PathThatIsNoFile(unittest.TestCase):
    def test_fifo_without_reader_is_skipped_and_sigterm_still_ends_the_program(self):
        folder = tempfile.mkdtemp(prefix="qm-e2e-fifo-")
        self.addCleanup(harness.shutil.rmtree, folder, True)
        fifo = os.path.join(folder, "q.log")
        os.mkfifo(fifo)
        program = Quotamelder(self, log_path=fifo, debug=0)
        program.wait_answering()
        self.assertEqual(send_failed_body(program), b"")
        self.assertIs(program.call("nop"), True)
        program.terminate()
        self.assertEqual(program.wait_exit(), 0, program.output())


def complaints(program):
    """The program's lines on stderr about its log file."""
    return [line for line in program.output().splitlines() if line.startswith("quotamelder: log file ")]


def calls(program, count=3):
    for _ in range(count):
        assert program.call("nop") is True


class LogPaths(unittest.TestCase):
    """Where a configured log path puts the log, and what it leaves alone."""

    def home(self):
        home = tempfile.mkdtemp(prefix="qm-e2e-home-")
        self.addCleanup(harness.shutil.rmtree, home, True)
        return home

    def test_tilde_home_and_relative_paths_count_from_the_users_folders(self):
        home = self.home()
        cases = {
            "q.log": os.path.join(home, ".local", "state", "quotamelder", "q.log"),
            "logs/q.log": os.path.join(home, ".local", "state", "quotamelder", "logs", "q.log"),
            "~/q.log": os.path.join(home, "q.log"),
            "$HOME/q2.log": os.path.join(home, "q2.log"),
            "${XDG_STATE_HOME}/quotamelder/q3.log": os.path.join(home, "state", "quotamelder", "q3.log"),
        }
        for configured, expected in cases.items():
            with self.subTest(configured):
                env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
                env.pop("XDG_STATE_HOME", None)
                if "XDG_STATE_HOME" in configured:
                    env["XDG_STATE_HOME"] = os.path.join(home, "state")
                program = Quotamelder(self, env=env, log_path=configured)
                program.log_path = expected
                program.wait_answering()
                program.wait_log("Quotamelder ist gestartet ... Port: ")
                # Not in the folder the session started the program in.
                self.assertFalse(set(os.listdir(program.folder)) - SESSION_FILES)
                self.assertEqual(os.stat(os.path.dirname(expected)).st_mode & 0o777, 0o700)
                self.assertEqual(complaints(program), [])
                program.terminate()
                self.assertEqual(program.wait_exit(), 0, program.output())

    def test_a_symbolic_link_at_the_log_path_is_not_followed(self):
        folder = self.home()
        target = os.path.join(folder, "fremd.txt")
        with open(target, "w", encoding="utf-8") as file:
            file.write("fremd\n")
        link = os.path.join(folder, "q.log")
        os.symlink(target, link)
        program = Quotamelder(self, log_path=link)
        program.wait_answering()
        calls(program)
        with open(target, encoding="utf-8") as file:
            self.assertEqual(file.read(), "fremd\n")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(complaints(program), [f"quotamelder: log file {link} is not written: it is a symbolic link"])

    def test_a_log_in_a_missing_folder_is_said_once(self):
        folder = self.home()
        path = os.path.join(folder, "fehlt", "q.log")
        program = Quotamelder(self, log_path=path)
        program.wait_answering()
        calls(program)
        harness.wait_for("the complaint", lambda: complaints(program))
        calls(program)
        self.assertEqual(complaints(program),
                         [f"quotamelder: log file {path} is not written: No such file or directory"])

    def test_another_users_file_in_a_shared_folder_is_left_alone(self):
        anna = harness.throwaway_user(self, "qm-e2e-anna")
        bert = harness.throwaway_user(self, "qm-e2e-bert")
        shared = self.home()
        os.chmod(shared, 0o777)
        path = os.path.join(shared, "q.log")
        with open(path, "w", encoding="utf-8") as file:
            file.write("bert\n")
        os.chmod(path, 0o666)
        os.chown(path, bert.pw_uid, bert.pw_gid)
        program = Quotamelder(self, account=anna, log_path=path)
        program.wait_answering()
        calls(program)
        harness.wait_for("the complaint", lambda: complaints(program))
        with open(path, encoding="utf-8") as file:
            self.assertEqual(file.read(), "bert\n")
        self.assertEqual(complaints(program),
                         [f"quotamelder: log file {path} is not written: it belongs to another user"])


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
