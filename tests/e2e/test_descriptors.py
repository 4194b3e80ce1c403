#!/usr/bin/env python3
"""The real program on an X screen, with few descriptors and peers that hold connections:
a dialog still opens, is answered and SIGTERM ends the program; once the peers leave, it serves."""

import os
import shutil
import socket
import unittest

import harness
from harness import LAST_LINE, LIMIT, Display, Quotamelder

LOW = 60  # descriptors: a few dozen beside the program's own


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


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


if __name__ == "__main__":
    harness.main()
