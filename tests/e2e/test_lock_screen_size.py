"""A change of the screen's size (RandR) while the saver is locked: the saver's window covers
the whole new screen at once, what lies outside its tiles is black, the grabs are kept, and
the right password unlocks it. Xvfb can shrink its screen and grow it back up to the size it
started with, so the session starts at 800x600 and the saver at 640x480."""

import subprocess
import time
from array import array
import unittest

import attack
import xsession as xs

BLACK = 0


def xrandr(s, *args):
    subprocess.run(["xrandr"] + list(args), env=s.env, check=True, timeout=10,
                   capture_output=True)


def set_size(s, w, h):
    """Xvfb's one output shows the whole screen: it gets a mode of the new size first."""
    name = "m%dx%d" % (w, h)
    if (w, h) != (800, 600) and name not in s.modes:
        xrandr(s, "--newmode", name, "25.175", str(w), str(w + 16), str(w + 112), str(w + 160),
               str(h), str(h + 10), str(h + 12), str(h + 45))
        xrandr(s, "--addmode", "screen", name)
        s.modes.add(name)
    xrandr(s, "--output", "screen", "--mode", name if (w, h) != (800, 600) else "800x600",
           "--fb", "%dx%d" % (w, h))
    s.x.width, s.x.height = w, h


class ScreenSize(unittest.TestCase):
    def test_the_window_follows_the_screen(self):
        with xs.Session(800, 600) as s:
            s.modes = set()
            set_size(s, 640, 480)
            s.width, s.height = 640, 480
            L = attack.Locked(s)

            def covers(w, h):
                g = L.window.get_geometry()
                return (g.x, g.y, g.width, g.height) == (0, 0, w, h) and \
                    L.window.get_attributes().map_state == 2

            with self.subTest(change="grown to 800x600"):
                L.start()
                set_size(s, 800, 600)
                xs.wait_until(lambda: covers(800, 600), 5, "the window over 800x600")

                def shows():
                    shot = s.x.screenshot()
                    inside = xs.Image(640, 480, array("I", [p for y in range(480)
                                                            for p in shot.row(y, 0, 640)]))
                    outside = [p for y in range(480) for p in shot.row(y, 640, 800)] + \
                        list(shot.pixels[480 * 800:])
                    return set(outside) == {BLACK} and \
                        not xs.check_grid(inside, L.desktop.pixels)[1]
                L.assert_held(self, "the screen grown", shows)
                set_size(s, 640, 480)

            with self.subTest(change="shrunk to 512x384"):
                L.start()
                set_size(s, 512, 384)
                xs.wait_until(lambda: covers(512, 384), 5, "the window over 512x384")

                def shows_part():
                    shot = s.x.screenshot()
                    part = [p for y in range(384) for p in L.desktop.row(y, 0, 512)]
                    return list(shot.pixels) != part
                L.assert_held(self, "the screen shrunk", shows_part)
                set_size(s, 640, 480)

            with self.subTest(change="a second monitor"):
                L.start()
                xrandr(s, "--setmonitor", "left", "320/80x480/120+0+0", "screen")
                xrandr(s, "--setmonitor", "right", "320/80x480/120+320+0", "none")
                time.sleep(0.3)
                self.assertTrue(covers(640, 480))
                L.assert_held(self, "a second monitor")


if __name__ == "__main__":
    unittest.main()
