#!/usr/bin/env python3
"""The real program on an X screen, with few descriptors and peers that hold connections:
a dialog still opens, is answered and SIGTERM ends the program; once the peers leave, it serves.
Peers taken together right at the listener's descriptor ceiling are served without making room."""

import os
import shutil
import signal
import socket
import struct
import subprocess
import unittest

import harness
from harness import LAST_LINE, LIMIT, Display, Quotamelder

LOW = 60  # descriptors: a few dozen beside the program's own


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def free_below(pid, ceiling):
    used = {int(name) for name in os.listdir(f"/proc/{pid}/fd")}
    return [number for number in range(ceiling) if number not in used]


def waiting_calls(port):
    """The clients' ends of the connections to port that are established."""
    shown = subprocess.run(["ss", "-tnH", "state", "established", f"( dport = :{port} )"], capture_output=True,
                           text=True, timeout=LIMIT).stdout
    return len(shown.splitlines())


def soft_limit(pid):
    with open(f"/proc/{pid}/limits", encoding="ascii") as limits:
        line = next(line for line in limits if line.startswith("Max open files"))
    return int(line.split()[3])


class FewDescriptors(unittest.TestCase):
    def test_a_dialog_opens_beside_connections_that_fill_the_limit(self):
        if harness.missing_x_tools() or shutil.which("prlimit") is None:
            self.skipTest("needs the X tools and prlimit")
        # Hard at the soft limit, and far above it, as a session's default gives it.
        for hard in (LOW, 4096):
            with self.subTest(hard=hard):
                display = Display(self)
                program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"),
                                      prefix=["prlimit", f"--nofile={LOW}:{hard}", "--"])
                program.wait_answering()
                self.assertEqual(soft_limit(program.pid), hard, "the soft limit was not raised to the hard one")
                # Peers that connect and send nothing, one descriptor short of the limit.
                idle = LOW - open_descriptors(program.pid) - 1
                accepted = sum("Accept, Adresse: " in line for line in program.log_lines())
                held = [socket.create_connection(("127.0.0.1", program.port), timeout=LIMIT) for _ in range(idle)]
                for peer in held:
                    self.addCleanup(peer.close)
                program.wait_log_count("Accept, Adresse: ", accepted + idle)
                pending = program.call_later("showDialog", "Hallo", "0")
                box = display.window("Quotamelder", program.pid, "the message box")
                display.press(box, "Return")
                self.assertEqual(pending.result(), "OK")

                for peer in held:
                    peer.close()
                self.assertIs(program.call("nop"), True)
                program.terminate()
                self.assertEqual(program.wait_exit(), 0, program.output())
                self.assertTrue(program.log_lines()[-1].endswith(" " + LAST_LINE), program.log_lines())

    def test_peers_taken_together_at_the_descriptor_ceiling_make_no_room(self):
        if shutil.which("prlimit") is None:
            self.skipTest("needs prlimit")
        # The listener keeps 32 descriptors in reserve: its ceiling is at 32 here.
        ceiling = LOW + 4 - 32
        program = Quotamelder(self, prefix=["prlimit", f"--nofile={LOW + 4}:{LOW + 4}", "--"])
        program.wait_answering()
        # Idle peers until two numbers below the ceiling are left.
        held = []
        while len(free_below(program.pid, ceiling)) > 2:
            accepted = sum("Accept, Adresse: " in line for line in program.log_lines())
            held.append(socket.create_connection(("127.0.0.1", program.port), timeout=LIMIT))
            self.addCleanup(held[-1].close)
            program.wait_log_count("Accept, Adresse: ", accepted + 1)
        # Stopped meanwhile, the program takes three peers at once: one that has gone already and
        # two calls, the last of them on a number at the ceiling until the gone one is closed.
        os.kill(program.pid, signal.SIGSTOP)
        try:
            gone = socket.create_connection(("127.0.0.1", program.port), timeout=LIMIT)
            gone.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            gone.close()
            calls = [program.call_later("nop"), program.call_later("nop")]
            harness.wait_for("the calls to wait in the queue",
                             lambda: waiting_calls(program.port) == len(held) + 2)
        finally:
            os.kill(program.pid, signal.SIGCONT)
        for call in calls:
            self.assertIs(call.result(), True)
        for peer in held:
            peer.setblocking(False)
            with self.assertRaises(BlockingIOError, msg="an idle peer was closed to make room"):
                peer.recv(1)


if __name__ == "__main__":
    harness.main()
