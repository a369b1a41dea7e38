"""`bildsvep /s` on a real X server: the captured desktop cut into bevelled tiles with one black
cell, soon after start, over the whole screen and above the windows that were there, with the
cursor hidden; a key ends it. At three screen sizes."""

import unittest

import xsession as xs


class SaverScreen(unittest.TestCase):
    def check_size(self, width, height):
        with xs.Session(width, height) as s:
            desktop = xs.standard_desktop(width, height)
            desktop.draw(s.x)
            before = s.x.top_level_windows()
            self.assertEqual(s.x.screenshot().pixels, desktop.pixels(), "the desktop was drawn")

            p, seconds = s.start_saver()
            self.assertLess(seconds, 1.0, "tiles shown %.2f s after start" % seconds)
            shot = s.x.screenshot()
            size, problems = xs.check_grid(shot, desktop.pixels())
            if problems:
                xs.write_png("/tmp/bildsvep-e2e-%dx%d.png" % (width, height), shot)
            self.assertEqual(problems, [], "cell size %s" % (size,))

            tops = s.x.top_level_windows()
            self.assertNotIn(tops[-1], before, "the saver's window is the top one")
            self.assertFalse(s.x.cursor_visible(), "no cursor over the saver")

            s.xdotool("key", "space")
            self.assertEqual(xs.exit_status(p, 10), 0)

    def test_640x480(self):
        self.check_size(640, 480)

    def test_1920x1080(self):
        self.check_size(1920, 1080)

    def test_3840x2160(self):
        self.check_size(3840, 2160)


if __name__ == "__main__":
    unittest.main()
