#!/usr/bin/env python3
"""Start and stop of the real program, and its listener's first answers.

Runs on Qt's offscreen platform, except the missing-ini case, whose box needs a key press.
"""

import os
import shutil
import signal
import socket
import unittest

import harness
from harness import DISPLAY_LOST, LAST_LINE, Quotamelder

START_LIMIT = 1.0  # seconds from exec to the first answered "nop"
RSS_LIMIT_KIB = 150 * 1024


def signal_pending(pid, number):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        masks = [int(line.split()[1], 16) for line in status if line.startswith(("SigPnd:", "ShdPnd:"))]
    return any(mask & (1 << (number - 1)) for mask in masks)


class StartAndStop(unittest.TestCase):
    def skipUnlessXTools(self):
        missing = harness.missing_x_tools()
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")

    def assertEndedCleanly(self, program):
        self.assertEqual(program.wait_exit(), 0, program.output())
        lines = program.log_lines()
        self.assertTrue(lines and lines[-1].endswith(" " + LAST_LINE), f"log: {lines!r}")

    def test_answers_nop_within_a_second_and_stays_small(self):
        program = Quotamelder(self)
        seconds = program.wait_answering()
        rss = program.rss_kib()
        print(f"\n  start until first nop answered: {seconds * 1000:.0f} ms; idle VmRSS: {rss / 1024:.1f} MiB",
              flush=True)
        self.assertLess(seconds, START_LIMIT)
        self.assertLess(rss, RSS_LIMIT_KIB)
        log = program.log_lines()
        self.assertTrue(any(f"Quotamelder ist gestartet ... Port: {program.port} IP: " in line for line in log), log)

    def test_quit_application_is_answered_before_the_end(self):
        program = Quotamelder(self)
        program.wait_answering()
        self.assertIs(program.call("quitApplication"), True)
        self.assertEndedCleanly(program)

    def test_sigterm_ends_like_beenden(self):
        program = Quotamelder(self)
        program.wait_answering()
        program.terminate()
        self.assertEndedCleanly(program)

    def test_the_sessions_end_leaves_the_last_line(self):
        program = Quotamelder(self)
        program.wait_answering()
        program.process.send_signal(signal.SIGHUP)
        self.assertEndedCleanly(program)

    def test_the_display_going_away_leaves_a_last_line(self):
        self.skipUnlessXTools()
        display = harness.Display(self)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"))
        program.wait_answering()
        display.server.kill()
        self.assertNotEqual(program.wait_exit(), 0)
        lines = program.log_lines()
        self.assertTrue(lines[-1].endswith(" " + DISPLAY_LOST), f"log: {lines!r}")

    def test_a_second_sigterm_ends_a_shutdown_that_does_not_finish(self):
        self.skipUnlessXTools()
        display = harness.Display(self)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"))
        program.wait_answering()
        # Start-up done with the screen first: its timer has set the tray icon, the tray shows
        # it. Else the program may still be talking to the X server when it stops, and waits
        # there before it has even read the call.
        program.wait_log("Konfig-Datei ")
        display.wait_tray_light("gelb")
        # An X server that answers nothing holds the GUI thread in its first round trip.
        display.server.send_signal(signal.SIGSTOP)
        self.addCleanup(display.server.send_signal, signal.SIGCONT)
        pending = program.call_later("showDialog", "Hallo", "0")
        program.wait_log("Befehl erkannt: showDialog")
        program.terminate()
        # Two signals sent before the first is taken are one.
        harness.wait_for("the first SIGTERM to be taken", lambda: not signal_pending(program.pid, signal.SIGTERM))
        program.terminate()
        self.assertEqual(program.wait_exit(), -signal.SIGTERM)
        self.assertIsNone(pending.result())

    def test_refused_peer_gets_no_reply_and_the_next_one_is_served(self):
        program = Quotamelder(self)
        program.wait_answering()
        self.assertIsNone(program.call("nop", source="127.0.0.2"))
        self.assertIsNone(program.call("showDialog", "verfügen Sie über 0,00 Guthabeneinheiten.", "0",
                                       source="127.0.0.2"))
        program.wait_log("Die sendente Client IP (127.0.0.2) stimmt nicht mit dem erwarteten Wert (127.0.0.1) "
                         "überein. Die Verbindung wird deshalb beendet.")
        # A refused call opens no box: the server's next call is answered at once.
        self.assertIs(program.call("nop"), True)

    def test_every_form_that_passes_the_address_check_serves_that_peer(self):
        for written in ("127.000.000.001", "0127.0.0.1", '" 127.0.0.1 "'):
            with self.subTest(written):
                program = Quotamelder(self, client_ip=written)
                program.wait_answering()
                self.assertIsNone(program.call("nop", source="127.0.0.2"))
                program.wait_log("Die sendente Client IP (127.0.0.2) stimmt nicht mit dem erwarteten Wert (127.0.0.1) "
                                 "überein.")
                self.assertIs(program.call("quitApplication"), True)
                self.assertEndedCleanly(program)

    def test_port_in_use_is_logged_and_sigterm_still_ends(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", harness.free_port()))
            holder.listen()
            program = Quotamelder(self, port=holder.getsockname()[1])
            self.assertIn("10048", program.wait_log("TCP-Fehler ("))
            # Offscreen, the error box waits unseen for a click; SIGTERM must end it, and
            # start-up must not go on to log anything after the last line.
            program.terminate()
            self.assertEndedCleanly(program)

    def test_port_below_1024_as_a_normal_user_shows_the_box(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to start the program as a normal user in a network namespace of its own")
        missing = harness.missing_x_tools() + [tool for tool in ("unshare", "setpriv", "ip") if not shutil.which(tool)]
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")
        display = harness.Display(self)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), port=80, normal_user=True)
        self.assertIn("listen: [10013]", program.wait_log("TCP-Fehler ("))
        # The same box as for a port in use; its text is the listener's test's.
        display.window("Quotamelder", program.pid, "the listen error box")
        program.terminate()
        self.assertEndedCleanly(program)

    def test_ended_while_the_balance_file_box_is_open_the_last_line_stays_last(self):
        missing = harness.missing_x_tools()
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")
        display = harness.Display(self)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), debug=1,
                              programm={"Balance Datei": "/nonexistent/balance.txt"})
        display.window("Quotamelder", program.pid, "the balance-file box")
        program.terminate()
        self.assertEndedCleanly(program)
        log = "\r\n".join(program.log_lines())
        # Nothing lost: the warning is there, before the last line.
        self.assertIn("Fehler: Die Balance-Datei \r\n/nonexistent/balance.txt\r\nexistiert nicht!", log)

    def test_missing_ini_shows_the_box_and_refuses_every_caller_meanwhile(self):
        missing = harness.missing_x_tools()
        if missing:
            self.skipTest(f"needs {', '.join(missing)}")
        if not harness.port_is_free(7654):
            self.skipTest("port 7654, the port without configuration, is in use")
        display = harness.Display(self)
        program = Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), config=False, port=7654)
        box = display.window("Quotamelder", program.pid, 'the box "Konfigurations-Datei nicht gefunden:"')
        # Start-up does not wait for the box: the listener serves, and refuses, while it is open.
        program.wait_listening()
        self.assertIsNone(program.call("nop"))
        self.assertEqual(display.windows("Quotamelder", program.pid), [box])
        display.press(box, "Return")
        display.wait_gone(box, program.pid)
        program.terminate()
        self.assertEqual(program.wait_exit(), 0, program.output())


if __name__ == "__main__":
    harness.main()
