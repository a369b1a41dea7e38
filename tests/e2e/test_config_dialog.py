"""The configuration dialog on a real X server, keyboard only: `bildsvep /c` over a settings file
that names real bitmap files; list 2 is chosen, fading switched on, Antal set to 12 and OK
pressed. The settings file then holds exactly the new values, and a second `bildsvep /c` shows
them: brought to the same focus, its screen is the first one's just before OK. A window
manager's close request does nothing to the dialog while its About box is open, closes the About
box, and then cancels the dialog, leaving the settings file as it was."""

import os
import sys
import time
import unittest

try:
    import Xlib  # noqa: F401
except ImportError:  # a Python of its own that does not see the system's packages
    sys.path.append("/usr/lib/python3/dist-packages")
from Xlib import X, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402

import xsession as xs  # noqa: E402

TEAL = xs.rgb(0, 128, 128)
CAPTION = xs.rgb(0, 0, 128)


def keys_of(text):
    section, keys = None, {}
    for line in text.splitlines():
        if line.startswith("["):
            section = line.strip("[]")
        elif "=" in line:
            k, v = line.split("=", 1)
            keys[(section, k)] = v
    return keys


class ConfigDialog(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        self.s.x.set_root(TEAL)
        self.first = self.s.path("forsta.bmp")
        self.second = self.s.path("Andra bilden.bmp")
        xs.write_picture(self.first, 8, 6)
        xs.write_picture(self.second, 6, 8)
        os.makedirs(self.s.path("config/bildsvep"), mode=0o700)
        self.ini = self.s.path("config/bildsvep/control.ini")
        with open(self.ini, "w") as f:
            f.write("[ScreenSaver.Bildsvep]\nFade=0\nNumFade=4\nNumEntries1=1\nEntry1_1=%s\n"
                    "NumEntries2=1\nEntry2_1=%s\n[Annat]\nNyckel=kvar\n"
                    % (self.first, self.second))

    def tearDown(self):
        self.s.close()

    def open_dialog(self):
        p = self.s.saver("/c")

        def shown():
            if p.poll() is not None:
                raise AssertionError("the dialog ended early with %d: %s"
                                     % (p.returncode, p.stderr.read().decode()))
            shot = self.s.x.screenshot()
            return any(shot.at(x, y) == CAPTION for y in range(30, 120, 2) for x in range(80, 400, 8))
        xs.wait_until(shown, 10, "the configuration dialog")
        return p

    def settled(self):
        """The screen once two looks 0.3 s apart agree (the dialog has drawn what it was told)."""
        last = None
        for _ in range(50):
            shot = self.s.x.screenshot()
            if last is not None and shot.pixels == last.pixels:
                return shot
            last = shot
            time.sleep(0.3)
        raise AssertionError("the screen does not settle")

    def keys(self, *names):
        for name in names:
            self.s.xdotool("key", name)
            time.sleep(0.1)

    def test_keyboard_only_settings_reach_the_file_and_the_next_opening(self):
        p = self.open_dialog()
        opened = self.settled()
        # The chooser has the focus: Down is list 2; Alt+O ticks fading, which enables Antal.
        self.keys("Down", "alt+o", "alt+n")
        self.s.xdotool("type", "--delay", "80", "12")
        self.keys("Tab")  # to "Mörklägg": the focus leaves the edit
        before_ok = self.settled()
        self.assertNotEqual(before_ok.pixels, opened.pixels)
        self.keys("Return")  # the default button, OK
        self.assertEqual(xs.exit_status(p, 10), 0)

        with open(self.ini) as f:
            written = keys_of(f.read())
        ours = {k: v for (sec, k), v in written.items() if sec == "ScreenSaver.Bildsvep"}
        self.assertEqual(ours, {"PWProtected": "0", "Fade": "1", "NumFade": "12", "Darken": "1",
                                "PlaySounds": "1", "ActiveList": "2", "NumEntries1": "1",
                                "Entry1_1": self.first, "NumEntries2": "1",
                                "Entry2_1": self.second})
        self.assertEqual(written[("Annat", "Nyckel")], "kvar")

        # The second opening shows list 2, fading on and 12; the focus is taken where it was.
        p = self.open_dialog()
        reopened = self.settled()
        self.assertNotEqual(reopened.pixels, opened.pixels)
        # From the chooser: list, Lägg till, Sök bilder, Ta bort, Visa nu, Tona, Antal, Mörklägg.
        self.keys(*["Tab"] * 8)
        again = self.settled()
        differing = sum(a != b for a, b in zip(again.pixels, before_ok.pixels))
        self.assertEqual(differing, 0, "the second opening differs in %d pixels" % differing)
        self.keys("Escape")
        self.assertEqual(xs.exit_status(p, 10), 0)

    def test_close_requests_with_the_about_box_open_and_after(self):
        with open(self.ini, "rb") as f:
            before = f.read()
        p = self.open_dialog()
        self.settled()
        d = display.Display(self.s.env["DISPLAY"])

        def mapped():
            out = []
            for w in d.screen().root.query_tree().children:
                try:
                    if w.get_attributes().map_state == X.IsViewable:
                        out.append(w)
                except Exception:  # gone meanwhile
                    pass
            return out

        def close(w):
            protocols, delete = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")
            w.send_event(event.ClientMessage(window=w, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0])))
            d.sync()

        [dialog] = mapped()
        at = dialog.get_geometry()
        # "Om..." lies 378, 130 pixels from the dialog's top left corner.
        self.s.xdotool("mousemove", at.x + 378, at.y + 130)
        self.s.xdotool("click", "1")
        xs.wait_until(lambda: len(mapped()) == 2, 10, "the About box")
        [about] = [w for w in mapped() if w.id != dialog.id]
        self.settled()
        close(dialog)
        time.sleep(0.5)
        self.assertIsNone(p.poll(), "the dialog ended under its About box")
        self.assertEqual({w.id for w in mapped()}, {dialog.id, about.id})
        close(about)
        xs.wait_until(lambda: [w.id for w in mapped()] == [dialog.id], 10, "the About box to go")
        close(dialog)
        self.assertEqual(xs.exit_status(p, 10), 0)
        with open(self.ini, "rb") as f:
            self.assertEqual(f.read(), before)
        d.close()


if __name__ == "__main__":
    unittest.main()
