"""`bildsvep /s` under a window manager (openbox): the saver still covers the whole screen with
the tiles of the desktop as it was, above the managed windows, with no cursor; a managed client
that takes the focus and raises itself gets none of the keys; a key ends the saver."""

import subprocess
import unittest

import xsession as xs


class SaverUnderWindowManager(unittest.TestCase):
    def test_covers_and_keeps_the_keyboard(self):
        with xs.Session(1024, 768) as s:
            s.x.set_root(xs.rgb(0, 128, 128))
            s.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
            xs.wait_until(lambda: b"window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=s.env,
                capture_output=True).stdout, 10, "the window manager")
            victim, window = s.victim(200, 150, 300, 200)
            s.xdotool("mousemove", 500, 380)

            # The desktop as it stands once the window manager has drawn its frame.
            shots = [s.x.screenshot()]

            def settled():
                shots.append(s.x.screenshot())
                return shots[-1].pixels == shots[-2].pixels
            xs.wait_until(settled, 10, "the desktop to settle", interval=0.1)
            desktop = shots[-1].pixels

            p, seconds = s.start_saver()
            self.assertLess(seconds, 1.0)
            self.assertEqual(xs.check_grid(s.x.screenshot(), desktop)[1], [])
            self.assertFalse(s.x.cursor_visible())

            s.x.raise_window(window)
            s.x.focus(window)
            xs.wait_until(lambda: not xs.check_grid(s.x.screenshot(), desktop)[1], 5,
                          "the saver whole on top again")
            s.xdotool("key", "a")
            self.assertEqual(xs.exit_status(p, 5), 0)
            # The bystander's first key is the one sent after the saver ended.
            s.x.focus(window)
            s.xdotool("key", "b")
            self.assertEqual(victim.lines.next(), "KeyPress")


if __name__ == "__main__":
    unittest.main()
