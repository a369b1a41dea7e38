"""What ends `bildsvep /s` on a real X server: mouse movements of 3 pixels or less from where
the pointer was first seen leave it running, one more pixel ends it; any key ends it; a button
press ends it and leaves the pointer one pixel right of and one above where it was (one left
in the bottom-right corner). Every ending is exit status 0."""

import time
import unittest

import xsession as xs

# Long enough for the saver to have taken input it was going to react to.
SETTLE = 0.4


class SaverInput(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        xs.standard_desktop(640, 480).draw(self.s.x)

    def tearDown(self):
        self.s.close()

    def start(self, x, y):
        self.s.xdotool("mousemove", x, y)
        p, _ = self.s.start_saver()
        return p

    def assertRunning(self, p, after):
        time.sleep(SETTLE)
        self.assertIsNone(p.poll(), "the saver ended after " + after)

    def test_small_movements_keep_it_running_and_a_larger_one_ends_it(self):
        p = self.start(300, 200)
        self.s.xdotool("mousemove_relative", "--", 2, 0)
        self.assertRunning(p, "moving 2 pixels")
        self.s.xdotool("mousemove_relative", "--", -1, 2)  # now 1 + 2 = 3 away
        self.assertRunning(p, "moving to 3 pixels away")
        self.s.xdotool("mousemove_relative", "--", 0, -1)  # back to 2 away
        self.assertRunning(p, "moving back to 2 pixels away")
        self.s.xdotool("mousemove_relative", "--", -3, 0)  # 2 + 1 = 3 away on the other side
        self.assertRunning(p, "moving to 3 pixels away on the left")
        self.s.xdotool("mousemove_relative", "--", 0, 1)  # 2 + 2 = 4 away
        self.assertEqual(xs.exit_status(p, 5), 0)

    def test_a_key_ends_it(self):
        for key in ("a", "Escape", "shift"):
            with self.subTest(key=key):
                p = self.start(320, 240)
                self.s.xdotool("key", key)
                self.assertEqual(xs.exit_status(p, 5), 0)

    def test_a_button_ends_it_and_nudges_the_pointer(self):
        cases = [(1, (300, 200), (301, 199)), (3, (20, 460), (21, 459)),
                 (2, (639, 479), (638, 478))]
        for button, at, after in cases:
            with self.subTest(button=button, at=at):
                p = self.start(*at)
                self.s.xdotool("click", button)
                self.assertEqual(xs.exit_status(p, 5), 0)
                self.assertEqual(self.s.pointer(), after)


if __name__ == "__main__":
    unittest.main()
