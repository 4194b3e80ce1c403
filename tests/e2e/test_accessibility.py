#!/usr/bin/env python3
"""The program as a screen reader meets it: the real program on an X screen serving a
private accessibility bus, read and listened to there, every message on the bus recorded."""

import types
import unittest

import accessibility_bus
import harness
from accessibility_bus import AccessibilityBus, Reader
from harness import LONG_PROMPT

ASK = "Bitte Daten eingeben"
PASSWORD_PROMPT = "Kennwort:"
PREFILLED = "Vorbelegt7"
TYPED = "Geheim42"
TYPED_FAST = "abdé@"


class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One display and bus for the whole file: a process has one Atspi client.
        owner = types.SimpleNamespace(addCleanup=cls.addClassCleanup)
        cls.display = harness.Display(owner)
        # A German keyboard, as at the schools: its dead keys and AltGr are typed below.
        cls.display.setxkbmap("de")
        cls.bus = AccessibilityBus(owner, cls.display)
        cls.reader = Reader(cls.bus)

    def start(self):
        program = harness.Quotamelder(self, env=self.bus.program_env())
        program.wait_answering()
        return program

    def ask(self, program, prefilled):
        """The data-entry dialog for a long user prompt and the password, on screen and on the bus."""
        pending = program.call_later("askDatas", entries=[(LONG_PROMPT, "username", "jmueller"),
                                                          (PASSWORD_PROMPT, "password", prefilled)])
        form = self.display.window(ASK, program.pid)
        role = self.reader.Atspi.Role
        edits = {edit.get_role(): edit for edit in self.reader.descendants(self.reader.window(program.pid, ASK))
                 if edit.get_role() in (role.TEXT, role.PASSWORD_TEXT)}
        self.assertEqual(set(edits), {role.TEXT, role.PASSWORD_TEXT})
        return pending, form, edits[role.TEXT], edits[role.PASSWORD_TEXT]

    def test_each_edit_is_named_by_its_prompt(self):
        program = self.start()
        pending, form, user, password = self.ask(program, "")
        self.assertEqual((user.get_name(), password.get_name()), (LONG_PROMPT, PASSWORD_PROMPT))
        # Read in the order the keyboard takes: the entries from the top, then OK.
        role = self.reader.Atspi.Role
        order = [role.TEXT, role.PASSWORD_TEXT, role.PUSH_BUTTON]
        roles = [child.get_role() for child in self.reader.descendants(self.reader.window(program.pid, ASK))
                 if child.get_role() in order]
        self.assertEqual(roles, order)
        self.display.click_ok(form)
        self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller", "password": ""})

    def test_keys_reach_the_password_in_the_order_typed(self):
        program = self.start()
        recording = self.bus.record(self)
        pending, form, user, password = self.ask(program, "")
        # Faster than a typist, to a registry too busy to answer: each key comes before the bus has
        # answered for the one before. Qt's bridge holds a key until then (a tenth of a second at
        # most), so the letters right behind the Tab come while the user's edit has the focus.
        with self.bus.registry_held():
            self.display.keys(form, "Tab", "a", "b", "c", "BackSpace", "d")
            self.reader.wait_for_characters(password, 3)
        # The dead acute and AltGr+Q: "é" and "@".
        self.display.press(form, "dead_acute", "e", "ISO_Level3_Shift+q")
        self.reader.wait_for_characters(password, len(TYPED_FAST))
        self.display.click_ok(form)
        self.assertEqual(pending.result()["password"], TYPED_FAST)
        traffic = recording.traffic()
        self.assertEqual([key for key in "abcdeé@" if f'string "{key}"' in traffic], [], "on the accessibility bus")

    def test_the_password_reaches_no_listener(self):
        program = self.start()
        recording = self.bus.record(self)
        pending, form, user, password = self.ask(program, PREFILLED)
        self.assertEqual(self.reader.text(user), "jmueller")
        self.assertNotIn(PREFILLED, self.reader.text(password))
        self.assertLessEqual(self.reader.character_count(password), len(PREFILLED))

        # Tab order: the user's edit, which has the keyboard first, the password edit, OK.
        # Typing replaces the selected value.
        self.display.press(form, "Tab")
        self.display.type(form, TYPED)
        self.display.press(form, "shift+Tab")
        self.display.type(form, "x")
        # The plain edit's events still carry its text, and they come after the password's.
        role = self.reader.Atspi.Role
        self.reader.wait_heard('the plain edit\'s "x"', lambda kind, source, text:
                               kind == "object:text-changed:insert" and source == role.TEXT and text == "x")
        heard = [text for _, source, text in self.reader.text_events if source == role.PASSWORD_TEXT]
        self.assertTrue(heard, "no text event of the password edit came")
        self.assertTrue(all(set(text) <= {"*"} for text in heard), heard)

        self.display.click_ok(form)
        self.assertEqual(pending.result(), {"isValid": True, "username": "x", "password": TYPED})
        # Neither whole nor key by key: no message on the bus holds the password.
        traffic = recording.traffic()
        secrets = [PREFILLED, TYPED] + [f'string "{character}"' for character in TYPED]
        self.assertEqual([secret for secret in secrets if secret in traffic], [], "on the accessibility bus")


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    accessibility_bus.exit_unless_tools()
    harness.main()
