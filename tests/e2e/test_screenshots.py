#!/usr/bin/env python3
"""Pictures of the program's windows and tray icons, taken from a real X screen.

The pictures go to the folder named by QM_SHOTS_DIR, by default docs/ of the source tree:
  python3 tests/e2e/test_screenshots.py build/app/qt/quotamelder
ctest points QM_SHOTS_DIR into the build folder, so a test run leaves the sources alone.
"""

import os
import unittest

import harness
from harness import LONG_PROMPT, balance_text, job_text, on_screen

SHOTS = os.environ.get("QM_SHOTS_DIR") or os.path.join(harness.REPO, "docs")
TRAY_CORNER = (72, 40)  # the part of the screen's bottom right corner that holds the tray


class Screenshots(unittest.TestCase):
    def shot(self, display, name, **where):
        path = os.path.join(SHOTS, name)
        display.shoot(path, **where)
        self.assertGreater(os.path.getsize(path), 0)

    def tray_shot(self, display, name):
        width, height = TRAY_CORNER
        self.shot(display, name, crop=(display.WIDTH - width, display.HEIGHT - height, width, height), scale=400)

    def message(self, display, program, text, confirm="0", name=None, keys=("Return",)):
        pending = program.call_later("showDialog", text, confirm)
        box = display.window("Quotamelder", program.pid)
        if name:
            self.shot(display, name, window=box)
        display.press(box, *keys)
        return pending.result()

    def test_tray_desktop_window_and_dialogs(self):
        os.makedirs(SHOTS, exist_ok=True)
        display, program = on_screen(self, alle_erlauben=1, menue=1, info=1)

        self.assertEqual(self.message(display, program, balance_text("12,34"), name="e2e-messagebox.png"), "OK")
        display.wait_tray_light("gruen")
        self.tray_shot(display, "tray-green.png")
        self.shot(display, "dform-desktop.png")

        self.assertEqual(self.message(display, program, balance_text("1,00")), "OK")
        display.wait_tray_light("gelb")
        self.tray_shot(display, "tray-yellow.png")

        self.assertEqual(self.message(display, program, job_text("1,00", "0,40"), "1", "e2e-confirm.png",
                                      ("Escape",)), "CANCEL")

        self.assertEqual(self.message(display, program, balance_text("0,00")), "OK")
        display.wait_tray_light("rot")
        self.tray_shot(display, "tray-red.png")

        pending = program.call_later("askDatas", entries=[("Benutzer:", "username", "jmueller"),
                                                          ("Kennwort:", "password", "")])
        form = display.window("Bitte Daten eingeben", program.pid)
        display.press(form, "Tab")
        display.type(form, "geheim")
        self.shot(display, "e2e-askform.png", window=form)
        display.click(form, 200, 15)
        self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller", "password": "geheim"})

    def test_tray_menu_and_listen_error_box(self):
        os.makedirs(SHOTS, exist_ok=True)
        display, program = on_screen(self, menue=1, alle_erlauben=1)
        self.assertEqual(self.message(display, program, balance_text("12,34")), "OK")
        display.wait_tray_light("gruen")
        # "Ja, alle" (after "Ja"): the menu shows the mode with its check mark.
        self.assertEqual(self.message(display, program, job_text("12,34", "0,34"), "1", keys=("Tab", "space")), "OK")
        program.wait_log("Benutzer: OK + alle folgenden")
        x, y, width, height = display.geometry(display.panel)
        display.xdotool("mousemove", "--sync", str(x + width - height // 2), str(y + height // 2), "click", "3")
        menu = harness.wait_for("the tray menu", lambda: [window for window in display.visible(program.pid)
                                                          if display.geometry(window)[2] > 100])[0]
        mx, my, mwidth, mheight = display.geometry(menu)
        self.shot(display, "tray-menu.png", crop=(mx - 8, my - 8, mwidth + 16, display.HEIGHT - my + 8))
        display.press(menu, "Escape")

        holder = harness.Quotamelder(self, env=dict(display.env, QT_QPA_PLATFORM="xcb"), port=program.port)
        self.shot(display, "listen-error.png", window=display.window("Quotamelder", holder.pid))

    def test_data_entry_dialog_with_long_prompts(self):
        os.makedirs(SHOTS, exist_ok=True)
        for scale, name in ((1, "askform-long.png"), (2, "askform-long-200.png")):
            with self.subTest(scale=scale):
                display, program = on_screen(self, size=(1280, 800), scale=scale)
                pending = program.call_later("askDatas", entries=[(LONG_PROMPT, "username", "jmueller"),
                                                                  ("Kennwort für den Druck:", "password", "")])
                form = display.window("Bitte Daten eingeben", program.pid)
                display.press(form, "Tab")
                display.type(form, "geheim")
                self.shot(display, name, window=form)
                display.click_ok(form, scale)
                self.assertEqual(pending.result(), {"isValid": True, "username": "jmueller", "password": "geheim"})

    def test_the_largest_data_entry_dialog(self):
        os.makedirs(SHOTS, exist_ok=True)
        display, program = on_screen(self, size=(1280, 800))
        entries = [(f"Kennwort für Nummer {i}" if i % 2 == 0 else f"Benutzer Nummer {i}", f"n{i}", "") for i in
                   range(1, 101)]
        entries[2] = ("Bitte geben Sie hier die Kostenstelle Ihrer Abteilung ein, " * 30 + "Nummer 3", "n3", "4711")
        pending = program.call_later("askDatas", entries=entries)
        form = display.window("Bitte Daten eingeben", program.pid)
        display.type(form, "jmueller")
        self.shot(display, "askform-100.png", window=form)
        _, _, width, height = display.geometry(form)
        display.click(form, width - 43, height - 20)
        self.assertEqual(pending.result()["n1"], "jmueller")


if __name__ == "__main__":
    harness.exit_unless_x_tools()
    harness.main()
