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


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
