"""`bildsvep /s` with password protection on a real X server: a key opens the password dialog
over the tiles, which go on moving behind it; a wrong password shows the notice and the saver
runs on; the right one ends the saver with status 0. While the dialog is up another client
gets none of the keys typed, and once the saver has ended the keys reach it again."""

import os
import time
import unittest

import xsession as xs

# The stored form of "hemlig" (upper-cased and mixed with the default constant).
HEMLIG = b"\xDD\x45\x4D\x4C\x49\xD7"
YELLOW = xs.rgb(255, 255, 0)  # the dialog's exclamation icon
RED = xs.rgb(255, 0, 0)       # the notice's stop icon
VICTIM = (200, 150, 240, 180)  # under the pointer
SETTLE = 0.4


def shows(image, colour):
    return colour in image.pixels


class PasswordLock(unittest.TestCase):
    def test_the_password_dialog_over_the_running_saver(self):
        with xs.Session(640, 480) as s:
            xs.standard_desktop(640, 480).draw(s.x)
            folder = s.path("config/bildsvep")
            os.makedirs(folder, mode=0o700)
            with open(os.path.join(folder, "control.ini"), "wb") as f:
                f.write(b"[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" +
                        HEMLIG + b"\n")
            victim, window = s.victim(*VICTIM)
            s.xdotool("mousemove", 320, 240)
            s.x.focus(window)
            p, _ = s.start_saver()

            def dialog_up():
                return shows(s.x.screenshot(), YELLOW)

            s.xdotool("key", "a")
            xs.wait_until(dialog_up, 5, "the password dialog")
            # The tiles move behind it: the screen changes while the dialog stays.
            first = s.x.screenshot()
            xs.wait_until(lambda: s.x.screenshot().pixels != first.pixels, 5, "moving tiles")
            self.assertTrue(dialog_up())

            s.xdotool("type", "--delay", "30", "fel")
            s.xdotool("key", "Return")
            xs.wait_until(lambda: shows(s.x.screenshot(), RED), 5, "the wrong-password notice")
            s.xdotool("key", "Return")
            xs.wait_until(lambda: not dialog_up() and not shows(s.x.screenshot(), RED), 5,
                          "the notice and the dialog gone")
            time.sleep(SETTLE)
            self.assertIsNone(p.poll(), "the saver ended after a wrong password")

            s.xdotool("key", "b")
            xs.wait_until(dialog_up, 5, "the password dialog again")
            s.xdotool("type", "--delay", "30", "HemLig")
            s.xdotool("key", "Return")
            self.assertEqual(xs.exit_status(p, 5), 0)

            # None of the keys above reached the bystander: the first it reports is this one.
            s.x.focus(window)
            s.xdotool("key", "z")
            self.assertEqual(victim.lines.next(), "KeyPress", "the bystander's first event")
            self.assertIsNone(victim.lines.next(0.3), "the bystander got more than the one key")

if __name__ == "__main__":
    unittest.main()
