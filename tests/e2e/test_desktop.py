#!/usr/bin/env python3
"""The program's windows under a window manager (openbox) with a panel along the top that
reserves its strip of the screen (tint2): the desktop window keeps off the panel."""

import unittest

import harness
from harness import on_screen


class Desktop(unittest.TestCase):
    def test_desktop_window_keeps_off_the_panel(self):
        display, program = on_screen(self, desktop=True, info=1)
        desktop = display.named("Quotamelder", program.pid, "UTILITY")
        x, y, width, _ = display.geometry(desktop)
        # XPos -10 and YPos 10, the defaults, count from the work area below the panel.
        left, top, area_width, _ = display.work_area()
        self.assertGreater(top, 0)
        self.assertEqual((x + width, y), (left + area_width - 10, top + 10))


if __name__ == "__main__":
    harness.exit_unless_x_tools(harness.DESKTOP_TOOLS)
    harness.main()
