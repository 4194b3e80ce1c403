#!/usr/bin/env python3
"""The program's windows under a window manager (openbox) with a panel along the top that
reserves its strip of the screen and lists the tasks (tint2): the desktop and debug windows
never show in the task list, the data-entry dialog does while it is open, and the desktop
window keeps off the panel."""

import unittest

import harness
from harness import on_screen, wait_for

DEBUG = "Debug  -  Version " + harness.VERSION
SKIP_STATES = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}


class Desktop(unittest.TestCase):
    def test_desktop_and_debug_windows_stay_out_of_the_task_list(self):
        display, program = on_screen(self, desktop=True, debug=1, info=1)
        desktop = display.named("Quotamelder", program.pid, "UTILITY")
        display.choose_from_menu(display.open_tray_menu(program.pid), 2)  # "Debug Window"
        debug = display.named(DEBUG, program.pid, "UTILITY")
        for window in (desktop, debug):
            self.assertLessEqual(SKIP_STATES, set(display.atoms(window, "_NET_WM_STATE")), window)

        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", "jmueller")])
        form = display.window("Bitte Daten eingeben", program.pid)
        wait_for("the data-entry dialog's task button", lambda: display.tasks() == 1)
        display.click(form, 200, 15)
        self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller"})
        # With the dialog gone the list is empty: neither window ever had a button.
        wait_for("an empty task list", lambda: display.tasks() == 0)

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
