"""`bildsvep /s` on a real X server: the captured desktop cut into bevelled tiles with one black
cell, soon after start, over the whole screen and above the windows that were there, with the
cursor hidden; at three screen sizes, each ended another way: a key, a click in the corner of
the screen, a mouse movement of four pixels."""

import unittest

import xsession as xs


class SaverScreen(unittest.TestCase):
    def check_size(self, width, height, end, pointer=None):
        with xs.Session(width, height) as s:
            desktop = xs.standard_desktop(width, height)
            desktop.draw(s.x)
            before = s.x.top_level_windows()
            self.assertEqual(s.x.screenshot().pixels, desktop.pixels(), "the desktop was drawn")

            if pointer:
                s.xdotool("mousemove", *pointer)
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

            end(s, width, height)
            self.assertEqual(xs.exit_status(p, 10), 0)
            return s.pointer()

    def test_640x480_a_key_ends_it(self):
        self.check_size(640, 480, lambda s, w, h: s.xdotool("key", "space"))

    def test_1920x1080_a_click_in_the_corner_ends_it(self):
        def click(s, w, h):
            s.xdotool("click", 1)
        # The nudge leaves the pointer one pixel left of and above the corner.
        self.assertEqual(self.check_size(1920, 1080, click, pointer=(1919, 1079)), (1918, 1078))

    def test_3840x2160_a_movement_ends_it(self):
        def move(s, w, h):
            s.xdotool("mousemove_relative", "--", 2, 2)
        self.check_size(3840, 2160, move)


if __name__ == "__main__":
    unittest.main()
