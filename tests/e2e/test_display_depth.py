"""On a display whose pixels the layer cannot draw (depth 8 with its colour map, 10 bits a
channel at depth 30) `bildsvep` says so in one line and exits with status 1, instead of
holding the keyboard over a screen that shows nothing. Depth 16 works."""

import subprocess
import time
import unittest

import xsession as xs


class DisplayDepth(unittest.TestCase):
    def test_depths_that_cannot_be_drawn_are_refused_in_one_line(self):
        for depth in (8, 30):
            with self.subTest(depth=depth), xs.Session(640, 480, depth=depth) as s:
                r = subprocess.run([xs.BINARY, "/s"], env=s.env, capture_output=True, text=True,
                                   timeout=30)
                self.assertEqual(r.returncode, 1)
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertEqual(lines[0], "bildsvep: no X display: display depth %d is not "
                                 "supported" % depth)

    def test_depth_16_runs_the_saver(self):
        with xs.Session(640, 480, depth=16) as s:
            p = s.saver()
            time.sleep(1.5)
            self.assertIsNone(p.poll(), p.stderr.read().decode() if p.poll() is not None else "")
            s.xdotool("key", "space")
            self.assertEqual(xs.exit_status(p, 10), 0)


if __name__ == "__main__":
    unittest.main()
