#!/usr/bin/env python3
"""The program's windows under a window manager (openbox) with a panel along the top that
reserves its strip of the screen and lists the tasks (tint2): the desktop and debug windows
never show in the task list, the data-entry dialog does while it is open, and the desktop
window keeps off the panel."""

import os
import unittest

import harness
from harness import on_screen, wait_for

DEBUG = "Debug  -  Version " + harness.VERSION
ASK = "Bitte Daten eingeben"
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


    def test_what_is_typed_at_once_goes_into_the_first_entry(self):
        display, program = on_screen(self, desktop=True)
        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", ""),
                                                          ("Kennwort:", "password", ""),
                                                          ("Kostenstelle:", "kst", "4711")])
        form = display.window(ASK, program.pid)
        # As the student does it: the window manager gives the new dialog the keyboard, no click.
        wait_for("the dialog to have the keyboard", lambda: display.xdotool("getactivewindow") == [form])
        display.xdotool("type", "--delay", "20", "jmueller")
        display.xdotool("key", "Return")
        display.xdotool("type", "--delay", "20", "geh eim")
        display.xdotool("key", "Return")
        display.xdotool("type", "--delay", "20", "0815")
        self.assertFalse(pending.done(), "answered before Return in the last entry")
        display.xdotool("key", "Return")  # in the last entry: OK
        self.assertEqual(pending.result(),
                         {"isValid": True, "username": "jmueller", "password": "geh eim", "kst": "0815"})

    def test_the_largest_call_fits_the_screen_and_every_entry_is_in_reach_of_the_mouse(self):
        entries = [(f"Nummer {i}", f"n{i}", "") for i in range(1, 101)]
        for scale in (1, 2):
            with self.subTest(scale=scale):
                display, program = on_screen(self, desktop=True, size=(1280, 800), scale=scale)
                pending = program.call_later("askDatas", entries=entries)
                form = display.window(ASK, program.pid)
                left, top, width, height = display.frame(form)
                area_left, area_top, area_width, area_height = display.work_area()
                self.assertTrue(area_left <= left and left + width <= area_left + area_width
                                and area_top <= top and top + height <= area_top + area_height,
                                ((left, top, width, height), display.work_area()))
                # The wheel over the lines scrolls them to the last entry, which stands above OK.
                _, _, width, height = display.geometry(form)
                display.click(form, 40 * scale, 40 * scale)
                display.xdotool("click", "--repeat", "120", "--delay", "5", "5")
                display.click(form, width - 120 * scale, height - 72 * scale)
                display.xdotool("type", "--delay", "20", "letzte")
                display.click(form, width - 43 * scale, height - 20 * scale)  # OK, below the lines
                reply = pending.result()
                self.assertEqual((len(reply), reply["n100"], reply["n99"]), (101, "letzte", ""))

    def test_the_about_box_keeps_its_lines_whole_and_names_the_guide(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                display, program = on_screen(self, desktop=True, size=(1280, 800), scale=scale)
                display.choose_from_menu(display.open_tray_menu(program.pid), 0)  # "Über Quotamelder"
                box = display.window("Quotamelder", program.pid)
                height = display.geometry(box)[3]
                shot = os.path.join(os.environ.get("QM_SHOTS_DIR", "/tmp"), f"about-{scale}.png")
                display.shoot(shot, window=box)
                # The text above the OK button's row: six lines with words, two empty ones between.
                self.assertEqual(display.text_lines(box, height - 50 * scale), 6, shot)
                display.press(box, "Return")
                display.wait_gone(box, program.pid)

    def test_desktop_window_is_dragged_and_keeps_its_place_across_sessions(self):
        display, program = on_screen(self, desktop=True, info=1)
        desktop = display.named("Quotamelder", program.pid, "UTILITY")
        x, y, width, height = display.geometry(desktop)
        # Its text keeps 4 pixels off every edge: the strips along them hold the background only.
        columns, pixels = display.window_pixels(desktop)
        rows = len(pixels) // columns
        edges = {pixels[row * columns + column] for row in range(rows) for column in range(columns)
                 if min(row, column, rows - 1 - row, columns - 1 - column) < 4}
        self.assertEqual(len(edges), 1, edges)

        # A drag with the left button, grabbed by the middle line.
        display.xdotool("mousemove", "--sync", str(x + 60), str(y + height // 2))
        display.xdotool("mousedown", "1")
        for step in range(1, 11):
            display.xdotool("mousemove", "--sync", str(x + 60 - 40 * step), str(y + height // 2 + 30 * step))
        display.xdotool("mouseup", "1")
        moved = (x - 400, y + 300)
        wait_for("the desktop window at its new place", lambda: display.geometry(desktop)[:2] == moved)
        place = os.path.join(display.env["HOME"], ".local", "state", "quotamelder", "desktop-place")
        wait_for("the place in the state folder", lambda: os.path.exists(place))

        # A right-click opens the tray menu.
        display.click(desktop, 20, 10)
        display.xdotool("click", "3")
        menu = wait_for("the tray menu", lambda: [window for window in display.visible(program.pid)
                                                  if "Override Redirect State: yes" in display.window_info(window)])[0]
        display.press(menu, "Escape")

        # The next session shows it there; a place on no screen falls back to XPos and YPos.
        for kept, expected in ((None, moved), ("5000 5000\n", None)):
            program.terminate()
            self.assertEqual(program.wait_exit(), 0, program.output())
            if kept:
                with open(place, "w", encoding="ascii") as file:
                    file.write(kept)
            program.process = program.start_again(program.output_path + ".next")
            program.pid = program.process.pid
            program.wait_answering()
            again = display.named("Quotamelder", program.pid, "UTILITY")
            left, top, area_width, _ = display.work_area()
            expected = expected or (left + area_width - 10 - width, top + 10)
            wait_for(f"the desktop window at {expected}", lambda: display.geometry(again)[:2] == expected)

    def test_ja_alle_shows_in_the_tray_menu_and_is_taken_back_there(self):
        display, program = on_screen(self, desktop=True, alle_erlauben=1)
        pending = program.call_later("showDialog", harness.job_text("5,00", "0,50"), "1")
        box = display.window("Quotamelder", program.pid)
        display.press(box, "Tab", "space")  # from "Ja" on to "Ja, alle"
        self.assertEqual(pending.result(), "OK")
        program.wait_log("Benutzer: OK + alle folgenden")
        self.assertEqual(program.call("showDialog", harness.cost_text("0,50"), "1"), "OK")
        self.assertEqual(display.windows("Quotamelder", program.pid), [])

        # The menu from the bottom: "Über Quotamelder", then the checked mode's entry.
        display.choose_from_menu(display.open_tray_menu(program.pid), 1)
        pending = program.call_later("showDialog", harness.cost_text("0,50"), "1")
        box = display.window("Quotamelder", program.pid, "the confirmation, asked again")
        display.press(box, "Escape")
        self.assertEqual(pending.result(), "CANCEL")


if __name__ == "__main__":
    harness.exit_unless_x_tools(harness.DESKTOP_TOOLS)
    harness.main()
