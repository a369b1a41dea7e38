"""A lock that cannot hold the keyboard and the pointer does not pretend to lock: when another
client holds either as `bildsvep /s` starts, the saver waits a while for it, then refuses in
one line on standard error with status 1, never having covered the screen. Let go in time,
the saver starts and locks."""

import time
import unittest

import attack
from attack import X, display
import xsession as xs


def hold_keyboard(x):
    return x.screen().root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)


def hold_pointer(x):
    return x.screen().root.grab_pointer(True, X.ButtonPressMask, X.GrabModeAsync,
                                        X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime)


class HeldAtStart(unittest.TestCase):
    def test_refuses_when_another_client_holds_the_input(self):
        with xs.Session(640, 480) as s:
            desktop = xs.standard_desktop(640, 480)
            desktop.draw(s.x)
            attack.lock_with_password(s)
            for what, hold, word in (("keyboard", hold_keyboard, "keyboard"),
                                     ("pointer", hold_pointer, "pointer")):
                with self.subTest(held=what):
                    x = display.Display(s.display)
                    self.assertEqual(hold(x), X.GrabSuccess)
                    x.sync()
                    start = time.monotonic()
                    p = s.saver()
                    status = xs.exit_status(p, 5)
                    seconds = time.monotonic() - start
                    err = p.stderr.read().decode()
                    self.assertEqual(status, 1)
                    self.assertLess(seconds, 3.0)
                    self.assertGreater(seconds, 1.5, "it gave up without waiting")
                    self.assertEqual(len(err.splitlines()), 1, err)
                    self.assertRegex(err, r"^bildsvep: .*" + word)
                    self.assertEqual(s.x.screenshot().pixels, desktop.pixels(),
                                     "the screen was covered")
                    x.close()

    def test_a_grab_let_go_in_time_is_taken(self):
        with xs.Session(640, 480) as s:
            xs.standard_desktop(640, 480).draw(s.x)
            x = display.Display(s.display)
            self.assertEqual(hold_keyboard(x), X.GrabSuccess)
            x.sync()
            p = s.saver()
            time.sleep(0.5)
            x.ungrab_keyboard(X.CurrentTime)
            x.sync()
            xs.wait_until(s.grid_shown, 5, "the saver's tiles")
            self.assertEqual(hold_keyboard(x), X.AlreadyGrabbed)
            s.xdotool("key", "a")
            self.assertEqual(xs.exit_status(p, 5), 0)
            x.close()


if __name__ == "__main__":
    unittest.main()
