#!/usr/bin/env python3
"""Every call gets its answer, whatever else is open: no window of the program holds back
the reply to another, quitting sends the answers already given, and a dialog whose window
is destroyed from outside ends its call like its close box."""

import socket
import time
import unittest

import harness
import qmclient
from harness import LAST_LINE, Quotamelder, job_text, on_screen, wait_for

BOX = "Quotamelder"
ASK = "Bitte Daten eingeben"
INPUT_BOX = "DefClientIP ändern"
# From the key that answers to the reply at the print server.
REPLY_LIMIT = 0.1
# The calls the program holds at once.
MAX_CONNECTIONS = 64
DROPPED = "Der Druckserver hat die Verbindung beendet, bevor sein Dialog gezeigt wurde"


def open_input_box(display, program):
    """The debug window's input box, "Ändere DefClientIP", left open."""
    debug = display.debug_window(program.pid)
    display.xdotool("windowraise", debug)  # out from under the boxes, which stand in front
    display.click(debug, 488 + 76, 352 + 12)
    box = display.window(INPUT_BOX, program.pid)
    display.wait_focus(box)
    return box


class Answers(unittest.TestCase):
    def test_ja_while_a_later_box_is_open_arrives_at_once_and_quitting_keeps_it(self):
        quits = {
            "Beenden": lambda display, program: display.choose_from_menu(display.open_tray_menu(program.pid), 1),
            "quitApplication": lambda display, program: self.assertIs(program.call("quitApplication"), True),
            "SIGTERM": lambda display, program: program.terminate(),
        }
        for name, quit_program in quits.items():
            with self.subTest(quit=name):
                display, program = on_screen(self, debug=1)
                pending = program.call_later("showDialog", job_text("5,00", "1,00"), "1")
                confirmation = display.window(BOX, program.pid)
                # Opened after the confirmation, and left open.
                input_box = open_input_box(display, program)
                display.xdotool("windowfocus", "--sync", confirmation)
                display.xdotool("key", "--clearmodifiers", "Return")
                pressed = time.monotonic()
                wait_for("the reply", pending.done, interval=0.002)
                self.assertLess(time.monotonic() - pressed, REPLY_LIMIT, "the reply waited for the input box")
                self.assertEqual(pending.result(), "OK")
                self.assertIn(input_box, display.visible(program.pid), "the input box closed")

                # Answered, and ended before the print server has read the answer: it still gets it.
                second = program.call_later("showDialog", job_text("4,00", "1,00"), "1")
                display.press(display.window(BOX, program.pid), "Return")
                program.wait_log_count("Benutzer: OK", 2)
                quit_program(display, program)
                self.assertEqual(program.wait_exit(), 0, program.output())
                self.assertEqual(second.result(), "OK")
                lines = program.log_lines()
                self.assertTrue(lines[-1].endswith(" " + LAST_LINE), lines)

    def test_a_dialog_destroyed_from_outside_ends_its_call_like_its_close_box(self):
        display, program = on_screen(self)
        confirmation_call = program.call_later("showDialog", job_text("5,00", "1,00"), "1")
        # Behind it in the queue: each call has a thread of its own, which could overtake.
        program.wait_log_count("Befehl erkannt: showDialog", 1)
        ask_call = program.call_later("askDatas", entries=[("Benutzer:", "username", "vorbelegt")])
        confirmation = display.window(BOX, program.pid)
        display.xdotool("windowclose", confirmation)
        self.assertEqual(confirmation_call.result(), "CANCEL")
        program.wait_log("Benutzer: CANCEL")
        # The queue goes on: the data entry behind it opens, and goes the same way.
        form = display.window(ASK, program.pid)
        display.xdotool("windowclose", form)
        self.assertEqual(ask_call.result(), {"isValid": True, "username": "vorbelegt"})
        # The data-entry dialog, used for every call, still opens and answers.
        again = program.call_later("askDatas", entries=[("Name:", "username", "")])
        form = display.window(ASK, program.pid)
        display.type(form, "anna")
        display.click_ok(form)
        self.assertEqual(again.result(), {"isValid": True, "username": "anna"})
        self.assertIs(program.call("nop"), True)

    def test_calls_whose_print_server_has_gone_make_room_and_show_nothing(self):
        program = Quotamelder(self)
        program.wait_answering()
        open_dialog = program.call_later("showDialog", job_text("5,00", "1,00"), "1")
        program.wait_log_count("Befehl erkannt: showDialog", 1)
        # Every other slot: a print server that sends its call and gives up once the program has it,
        # before it is shown (one that has gone before the accept is not served at all).
        payload = harness.body("showDialog", job_text("5,00", "1,00"), "1")
        request = qmclient.build_header("127.0.0.1", program.port, len(payload)) + payload
        for taken in range(2, MAX_CONNECTIONS + 1):
            with socket.create_connection(("127.0.0.1", program.port), timeout=harness.LIMIT) as peer:
                peer.sendall(request)
                program.wait_log_count("Befehl erkannt: showDialog", taken)
        program.wait_log_count(DROPPED, MAX_CONNECTIONS - 1)
        # At the limit had they kept their slots; the print server's next call is answered.
        self.assertIs(program.call("nop"), True)
        self.assertFalse([line for line in program.log_lines() if "TCP-Fehler" in line])
        self.assertFalse(open_dialog.done(), "the open dialog was answered by itself")

    def test_a_ja_that_reaches_no_one_costs_nothing(self):
        display, program = on_screen(self)
        # All the credit, asked by a print server that gives up before the user answers.
        payload = harness.body("showDialog", job_text("5,00", "5,00"), "1")
        with socket.create_connection(("127.0.0.1", program.port), timeout=harness.LIMIT) as peer:
            peer.sendall(qmclient.build_header("127.0.0.1", program.port, len(payload)) + payload)
            confirmation = display.window(BOX, program.pid)
        display.press(confirmation, "Return")
        program.wait_log("Benutzer: OK", whole=True)
        program.wait_log("Die Antwort hat den Druckserver nicht erreicht; das Guthaben bleibt unverändert.")
        display.wait_tray_light("gruen")
        # Delivered, the same job costs: the light turns red.
        pending = program.call_later("showDialog", job_text("5,00", "5,00"), "1")
        display.press(display.window(BOX, program.pid), "Return")
        self.assertEqual(pending.result(), "OK")
        display.wait_tray_light("rot")


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
