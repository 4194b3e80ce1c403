#!/usr/bin/env python3
"""The print server's dialogs on a real X screen with a tray: what the user does is
what the server gets back, and the tray's traffic light follows the messages."""

import unittest

import harness
from harness import LAST_LINE, LONG_PROMPT, balance_text, cost_text, job_text, on_screen, wait_for

BOX = "Quotamelder"
ASK = "Bitte Daten eingeben"


class Dialogs(unittest.TestCase):
    def answer_box(self, display, program, pending, *keys):
        box = display.window(BOX, program.pid)
        self.assertFalse(pending.done(), "answered before the user closed the box")
        display.press(box, *keys)
        display.wait_gone(box, program.pid)
        return pending.result()

    def test_message_box_answers_ok_and_the_tray_follows_the_balance(self):
        display, program = on_screen(self)
        for amount, light in (("12,34", "gruen"), ("1,00", "gelb"), ("0,00", "rot"), ("2.50", "gruen")):
            with self.subTest(amount=amount):
                pending = program.call_later("showDialog", balance_text(amount), "0")
                # The balance is taken before the box opens, so the tray changes behind it.
                display.window(BOX, program.pid)
                display.wait_tray_light(light)
                self.assertEqual(self.answer_box(display, program, pending, "Return"), "OK")

    def test_confirmation_subtracts_the_cost_only_after_ja(self):
        display, program = on_screen(self)
        pending = program.call_later("showDialog", job_text("2,50", "1,00"), "1")
        self.assertEqual(self.answer_box(display, program, pending, "Escape"), "CANCEL")
        program.wait_log("Benutzer: CANCEL")
        display.wait_tray_light("gruen")

        # Red only if Cancel left 2,50 and Ja takes all of it.
        pending = program.call_later("showDialog", cost_text("2,50"), "1")
        self.assertEqual(self.answer_box(display, program, pending, "Return"), "OK")
        program.wait_log("Benutzer: OK", whole=True)
        display.wait_tray_light("rot")

    def test_ja_alle_answers_every_later_confirmation_at_once(self):
        display, program = on_screen(self, alle_erlauben=1)
        pending = program.call_later("showDialog", job_text("5,00", "0,50"), "1")
        # Focus starts on "Ja"; the next button is "Ja, alle".
        self.assertEqual(self.answer_box(display, program, pending, "Tab", "space"), "OK")
        program.wait_log("Benutzer: OK + alle folgenden")
        display.wait_tray_light("gruen")

        self.assertEqual(program.call("showDialog", cost_text("4,50"), "1"), "OK")
        self.assertEqual(display.windows(BOX, program.pid), [])
        program.wait_log("Benutzer: OK", whole=True)
        display.wait_tray_light("rot")  # both costs count: 5,00 - 0,50 - 4,50

    def test_ask_datas_sends_back_what_was_typed(self):
        display, program = on_screen(self)
        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", ""),
                                                          ("Kennwort:", "password", ""),
                                                          ("Kostenstelle:", "kst", "4711")])
        form = display.window(ASK, program.pid)
        self.assertEqual(display.geometry(form)[2:], (272, 25 * 3 + 25))
        # Tab order: the entries from the top, then OK; a blank is part of the value.
        display.type(form, "jmueller")
        display.press(form, "Tab")
        display.type(form, "geh eim")
        # Return in an entry above the last moves on; the value reached is selected as by Tab.
        display.press(form, "Return")
        display.type(form, "0815")
        display.press(form, "Tab", "space")
        self.assertEqual(pending.result(),
                         {"isValid": True, "username": "jmueller", "password": "geh eim", "kst": "0815"})

    def test_a_click_on_ok_answers_however_long_the_prompt(self):
        display, program = on_screen(self)
        pending = program.call_later("askDatas", entries=[(LONG_PROMPT, "username", "jmueller"),
                                                          ("Kennwort:", "password", "")])
        display.click_ok(display.window(ASK, program.pid))
        self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller", "password": ""})

    def test_the_dialog_lies_wholly_on_a_small_screen_at_double_scale(self):
        display, program = on_screen(self, size=(1280, 800), scale=2)
        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", "jmueller"),
                                                          ("Kennwort:", "password", "")])
        form = display.window(ASK, program.pid)
        left, top, width, height = display.geometry(form)
        self.assertEqual((width, height), (2 * 272, 2 * 75))
        self.assertTrue(0 <= left <= 1280 - width and 0 <= top <= 800 - height, (left, top, width, height))
        display.click_ok(form, scale=2)
        self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller", "password": ""})

    def test_the_dialogs_carry_the_program_icon(self):
        display, program = on_screen(self)
        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", "")])
        form = display.window(ASK, program.pid)
        self.assertTrue(display.atoms(form, "_NET_WM_ICON"), "the data-entry dialog has no icon")
        display.click_ok(form)
        pending.result()
        pending = program.call_later("showDialog", balance_text("12,34"), "0")
        box = display.window(BOX, program.pid)
        self.assertTrue(display.atoms(box, "_NET_WM_ICON"), "the message box has no icon")
        display.press(box, "Return")
        self.assertEqual(pending.result(), "OK")

    def test_second_message_gets_its_own_answer_after_the_first(self):
        display, program = on_screen(self)
        first = program.call_later("showDialog", balance_text("12,34"), "0")
        box = display.window(BOX, program.pid)
        second = program.call_later("showDialog", job_text("12,34", "2,00"), "1")
        program.wait_log_count("<methodName>showDialog</methodName>", 2)
        self.assertEqual(display.windows(BOX, program.pid), [box], "a second box opened over the first")
        display.press(box, "Return")
        self.assertEqual(first.result(), "OK")
        display.wait_gone(box, program.pid)
        self.assertEqual(self.answer_box(display, program, second, "Escape"), "CANCEL")

    def test_tray_menu_works_while_a_print_server_dialog_is_open(self):
        display, program = on_screen(self, debug=1)
        pending = program.call_later("showDialog", job_text("5,00", "1,00"), "1")
        confirmation = display.window(BOX, program.pid)

        # The menu's entries from the bottom: "Über Quotamelder", "Beenden", "Debug Window".
        display.choose_from_menu(display.open_tray_menu(program.pid), 0)
        about = wait_for("the about box", lambda: [box for box in display.windows(BOX, program.pid)
                                                   if box != confirmation])[0]
        display.wait_focus(about)
        # The print server gets its answer at once, though the about box is still open.
        display.press(confirmation, "Return")
        self.assertEqual(pending.result(), "OK")
        self.assertEqual(display.windows(BOX, program.pid), [about])

        display.choose_from_menu(display.open_tray_menu(program.pid), 2)
        debug = wait_for("the debug window", lambda: [window for window, title in display.visible(program.pid).items()
                                                      if title == "Debug  -  Version " + harness.VERSION])[0]

        # "Beenden" while a message, the about box and, waiting inside the message's wait, the
        # debug window's input box are open: no reply, the last line, the end.
        waiting = program.call_later("showDialog", balance_text("4,00"), "0")
        wait_for("the message over the about box", lambda: len(display.windows(BOX, program.pid)) == 2)
        display.xdotool("windowraise", debug)  # out from under the boxes, which stand in front
        display.click(debug, 488 + 76, 352 + 12)  # "Ändere DefClientIP"
        display.window("DefClientIP ändern", program.pid)
        display.choose_from_menu(display.open_tray_menu(program.pid), 1)
        self.assertEqual(program.wait_exit(), 0, program.output())
        self.assertTrue(program.log_lines()[-1].endswith(" " + LAST_LINE), program.log_lines())
        self.assertIsNone(waiting.result())

    def test_quit_application_while_a_box_is_open_ends_cleanly(self):
        display, program = on_screen(self)
        waiting = program.call_later("showDialog", balance_text("12,34"), "0")
        display.window(BOX, program.pid)
        self.assertIs(program.call("quitApplication"), True)
        self.assertEqual(program.wait_exit(), 0, program.output())
        self.assertTrue(program.log_lines()[-1].endswith(" " + LAST_LINE), program.log_lines())
        # The caller whose box was never answered is let go without an answer, not left hanging.
        self.assertIsNone(waiting.result())


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
