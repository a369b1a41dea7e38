"""BILDSVEP_START_TICKS holds the real binary's clock at a given value until the program first
waits, so that what it draws from the tick count at start (its random seed, and through it the
size of the tiles) is the same on every run: the benchmarks rely on it for 128-pixel tiles.
Each start value gives the cell size that the seed it makes leads to, and the first frame is
the desktop cut into bevelled tiles of that size."""

import unittest

import xsession as xs

# start value -> cell size at 1920x1080 (96 dpi both ways)
CASES = [
    (14, (128, 120)),
    (149, (96, 90)),
    (1, (192, 180)),
    (14, (128, 120)),  # and again: the same on every run
]


class StartClock(unittest.TestCase):
    def test_the_start_value_decides_the_tile_size(self):
        with xs.Session(1920, 1080) as s:
            desktop = xs.standard_desktop(1920, 1080)
            desktop.draw(s.x)
            for start, size in CASES:
                with self.subTest(start=start):
                    s.env["BILDSVEP_START_TICKS"] = str(start)
                    p, _ = s.start_saver()
                    shot = s.x.screenshot()
                    found, problems = xs.check_grid(shot, desktop.pixels())
                    self.assertEqual(problems, [])
                    self.assertEqual(found, size)
                    s.xdotool("key", "space")
                    self.assertEqual(xs.exit_status(p, 10), 0)
                    xs.wait_until(lambda: s.x.screenshot().pixels == desktop.pixels(), 5,
                                  "the desktop back")


if __name__ == "__main__":
    unittest.main()
