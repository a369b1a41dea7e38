"""Top-level windows other than the saver are X windows of their own on the sdl backend: two
plain captioned windows (the test program bildsvep-window) show at their places with the
caption and frame the window manager of the layer draws, the later one above; a click on the
other, which owns it, makes that one the active one while the window it owns stays in front
(as owned windows do), and the keyboard goes with it; Escape closes both."""

import subprocess
import unittest

import xsession as xs

TEAL = xs.rgb(0, 128, 128)
RED, BLUE = xs.rgb(220, 0, 0), xs.rgb(0, 0, 220)
ACTIVE_CAPTION = xs.rgb(0, 0, 128)
# The windows: "Röd" at 40,40 and "Blå" at 200,120, 240x160 each.
RED_WINDOW, BLUE_WINDOW = (40, 40, 240, 160), (200, 120, 240, 160)


def inside(rect, dx, dy):
    return rect[0] + dx, rect[1] + dy


class Windows(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        self.s.x.set_root(TEAL)
        self.before = len(self.s.x.top_level_windows())
        self.p = self.s.start([xs.WINDOW_TOOL])

    def tearDown(self):
        self.s.close()

    def at(self, x, y):
        return self.s.x.screenshot(x, y, 1, 1).pixels[0]

    def caption_of(self, rect):
        return self.at(*inside(rect, rect[2] // 2 + 40, 10))

    def wait_for_the_windows(self):
        xs.wait_until(lambda: self.at(*inside(BLUE_WINDOW, 120, 100)) == BLUE, 10, "the windows")

    def test_two_windows_of_their_own(self):
        s, at, caption_of = self.s, self.at, self.caption_of
        # Both shown: red client, blue client over it where they overlap.
        xs.wait_until(lambda: at(*inside(RED_WINDOW, 60, 100)) == RED and
                      at(*inside(BLUE_WINDOW, 120, 100)) == BLUE, 10, "both windows")
        self.assertEqual(len(s.x.top_level_windows()) - self.before, 2, "two X windows")
        overlap = (250, 150)
        self.assertEqual(at(*overlap), BLUE)
        self.assertEqual(caption_of(BLUE_WINDOW), ACTIVE_CAPTION)
        self.assertNotEqual(caption_of(RED_WINDOW), ACTIVE_CAPTION)
        self.assertEqual(at(0, 0), TEAL)
        self.assertEqual(at(RED_WINDOW[0] - 1, RED_WINDOW[1]), TEAL)

        # A click on the red window's client area: it is active, and the blue window it
        # owns stays in front of it.
        s.xdotool("mousemove", 100, 150)
        s.xdotool("click", 1)
        xs.wait_until(lambda: caption_of(RED_WINDOW) == ACTIVE_CAPTION, 5,
                      "the red window's caption active")
        self.assertEqual(at(*overlap), BLUE)
        self.assertNotEqual(caption_of(BLUE_WINDOW), ACTIVE_CAPTION)
        self.assertEqual(at(*inside(BLUE_WINDOW, 200, 100)), BLUE)

        s.xdotool("key", "Escape")
        self.assertEqual(xs.exit_status(self.p, 10), 0)
        self.assertEqual(len(s.x.top_level_windows()), self.before, "both windows gone")

    def test_the_keyboard_follows_the_active_window(self):
        s = self.s
        self.wait_for_the_windows()
        # A right click closes the blue window, which had the keyboard; its owner, the red
        # one, is activated and must get the keyboard, or Escape would go nowhere.
        s.xdotool("mousemove", 400, 250)
        s.xdotool("click", 3)
        xs.wait_until(lambda: len(s.x.top_level_windows()) == self.before + 1, 5,
                      "the blue window closed")
        xs.wait_until(lambda: self.at(*inside(RED_WINDOW, 200, 10)) == ACTIVE_CAPTION, 5,
                      "the red window active")
        s.xdotool("key", "Escape")
        self.assertEqual(xs.exit_status(self.p, 10), 0)

    def test_a_window_moved_by_another_client_takes_clicks_at_its_new_place(self):
        s = self.s
        self.wait_for_the_windows()
        # As a window manager would: the blue window goes to 380,300, clear of where it
        # was and of the red one.
        found = subprocess.run(["xdotool", "search", "--name", "^Bl"], env=s.env,
                               check=True, capture_output=True, text=True, timeout=20)
        s.xdotool("windowmove", found.stdout.split()[0], 380, 300)
        xs.wait_until(lambda: self.at(500, 400) == BLUE, 5, "the blue window at its new place")
        # A right click there closes it: the layer aims the click at where it now is.
        s.xdotool("mousemove", 500, 400)
        s.xdotool("click", 3)
        xs.wait_until(lambda: len(s.x.top_level_windows()) == self.before + 1, 5,
                      "the blue window closed")
        s.xdotool("key", "Escape")
        self.assertEqual(xs.exit_status(self.p, 10), 0)

if __name__ == "__main__":
    unittest.main()
