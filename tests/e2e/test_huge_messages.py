#!/usr/bin/env python3
"""Messages as large as a request may carry, on a real X screen: the box opens at once, fits
the screen with its buttons in reach, answers a click on its button, and the program goes on
answering meanwhile. The buttons are found on the accessibility bus, as a screen reader would."""

import time
import unittest

import accessibility_bus
import harness
from accessibility_bus import AccessibilityBus, Reader

BOX = "Quotamelder"
MAX_BODY = 1024 * 1024  # the largest request body the program reads
OPEN_LIMIT = 1.0  # seconds from the call until the box is on the screen


def largest(piece):
    """piece repeated as often as a request can carry it."""
    count = MAX_BODY * 3 // 4 // len(piece.encode("utf-8"))
    while len(harness.body("showDialog", piece * count, "0")) > MAX_BODY:
        count -= 64
    return piece * count


TWENTY_THOUSAND_LINES = "".join(f"Zeile {n}: gedruckt\r\n" for n in range(20000))
CASES = [  # name, text, confirm, the button clicked
    ("20,000 lines", TWENTY_THOUSAND_LINES, "0", "OK"),
    ("one line with blanks", largest("Guthabeneinheiten "), "0", "OK"),
    ("one word", largest("x"), "0", "OK"),
    ("one word of umlauts", largest("ü"), "0", "OK"),
    ("a confirmation of 20,000 lines", TWENTY_THOUSAND_LINES, "1", "Ja"),
]


class HugeMessages(unittest.TestCase):
    def open_box(self, display, program, text, confirm):
        started = time.monotonic()
        pending = program.call_later("showDialog", text, confirm)
        box = display.window(BOX, program.pid)
        seconds = time.monotonic() - started
        print(f"\n  {len(text.encode('utf-8'))} bytes: box on the screen after {seconds * 1000:.0f} ms", flush=True)
        self.assertLess(seconds, OPEN_LIMIT)
        left, top, width, height = display.geometry(box)
        self.assertTrue(0 <= left <= display.WIDTH - width and 0 <= top <= display.HEIGHT - height,
                        (left, top, width, height))
        self.assertIs(program.call("nop"), True)
        return pending, box

    def button(self, reader, program, name):
        """The centre of the box's button named name, which must lie wholly on the screen."""
        box = reader.window(program.pid, BOX, reader.Atspi.Role.ALERT)
        button = next(child for child in reader.descendants(box)
                      if child.get_role() == reader.Atspi.Role.PUSH_BUTTON and child.get_name() == name)
        extents = reader.Atspi.Component.get_extents(button, reader.Atspi.CoordType.SCREEN)
        self.assertTrue(0 <= extents.x and extents.x + extents.width <= harness.Display.WIDTH
                        and 0 <= extents.y and extents.y + extents.height <= harness.Display.HEIGHT,
                        f"{name} at {extents.x}, {extents.y}, {extents.width} x {extents.height}")
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def test_a_huge_message_opens_at_once_and_stays_answerable(self):
        display = harness.Display(self)
        bus = AccessibilityBus(self, display)
        reader = Reader(bus)
        # A program of its own for each case, so that a box left open by one does not meet the next.
        for name, text, confirm, answer in CASES:
            with self.subTest(name):
                program = harness.Quotamelder(self, env=bus.program_env())
                program.wait_answering()
                pending, box = self.open_box(display, program, text, confirm)
                display.click(None, *self.button(reader, program, answer))
                self.assertEqual(pending.result(), "OK")
                program.terminate()
                program.wait_exit()


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    accessibility_bus.exit_unless_tools()
    harness.main()
