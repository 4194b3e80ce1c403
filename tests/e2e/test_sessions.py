#!/usr/bin/env python3
"""The real program in the sessions of real desktops, simulated on an Xvfb screen: a second
start from the menu, a Wayland session with X beside it, a tray that appears late, and the
balance in the tray menu where no tooltip is shown.
"""

import os
import signal
import socket
import unittest

import harness
from harness import Display, Quotamelder

NO_BALANCE = "Leider keine Information verfügbar."


class OneProgramPerSession(unittest.TestCase):
    def test_second_start_shows_the_running_copys_balance_and_ends(self):
        display, first = harness.on_screen(self)
        second = first.start_again(os.path.join(first.folder, "second.txt"))
        self.assertEqual(second.wait(harness.LIMIT), 0)
        box = display.window("Quotamelder", first.pid, "the running copy's balance box")
        self.assertEqual(display.visible(second.pid), {})
        display.press(box, "Return")
        display.wait_gone(box, first.pid)
        # No listen error: the running copy keeps its port and serves.
        self.assertFalse([line for line in first.log_lines() if "TCP-Fehler" in line], first.log_lines())
        self.assertIs(first.call("nop"), True)

    def test_a_crashed_copy_does_not_block_the_next_start(self):
        program = Quotamelder(self)
        program.wait_answering()
        program.process.send_signal(signal.SIGKILL)
        program.process.wait(harness.LIMIT)
        program.process = program.start_again(os.path.join(program.folder, "again.txt"))
        program.wait_answering()

    def test_a_port_held_by_another_program_still_shows_the_listen_error_box(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", harness.free_port()))
            holder.listen()
            display = Display(self)
            program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), port=holder.getsockname()[1])
            display.window("Quotamelder", program.pid, "the listen error box")
            self.assertIn("10048", program.wait_log("TCP-Fehler ("))


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
