"""A display that reports an absurd physical size (here 1024 pixels on a few millimetres) must
not blow the dialogs' fonts up to thousands of pixels: the configuration dialog comes up at
an ordinary size and Escape closes it."""

import unittest

import xsession as xs

TEAL = xs.rgb(0, 128, 128)


class ScreenDpi(unittest.TestCase):
    def test_an_absurd_dpi_gives_an_ordinary_dialog(self):
        with xs.Session(1024, 768, dpi=30000) as s:
            s.x.set_root(TEAL)
            p = s.saver("/c")

            def dialog_shown():
                if p.poll() is not None:
                    raise AssertionError("the dialog ended early with %d: %s"
                                         % (p.returncode, p.stderr.read().decode()))
                shot = s.x.screenshot()
                return any(px != TEAL for px in shot.pixels)
            xs.wait_until(dialog_shown, 10, "the configuration dialog")
            shot = s.x.screenshot()
            covered = sum(px != TEAL for px in shot.pixels)
            self.assertLess(covered, len(shot.pixels) // 2, "the dialog covers the screen")
            s.xdotool("key", "Escape")
            self.assertEqual(xs.exit_status(p, 10), 0)  # the configuration dialog ran


if __name__ == "__main__":
    unittest.main()
