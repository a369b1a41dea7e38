"""While `bildsvep /s` runs, keyboard and pointer belong to it: a client that had the focus
and the pointer, and that then raises its window over the saver and takes the focus back,
still receives none of the keys and clicks sent. Once the saver has ended, the same input
reaches that client again. The part of the saver that was covered is shown again whole.
"""

import unittest

import xsession as xs


VICTIM = (200, 150, 240, 180)
VICTIM_COLOUR = xs.VICTIM_COLOUR


class SaverGrab(unittest.TestCase):
    def test_no_other_client_gets_the_input(self):
        with xs.Session(640, 480) as s:
            desktop = xs.standard_desktop(640, 480)
            desktop.draw(s.x)
            victim, window = s.victim(*VICTIM)
            # What the saver captures: the desktop with the bystander's window on it.
            desktop.windows.append(VICTIM + (VICTIM_COLOUR,))

            for action in (["key", "a"], ["click", "1"]):
                with self.subTest(action=action[0]):
                    s.xdotool("mousemove", 320, 240)
                    s.x.focus(window)
                    p, _ = s.start_saver()
                    self.assertNotEqual(s.x.top_level_windows()[-1], window)
                    # The bystander takes the focus and puts its window on top ...
                    s.x.raise_window(window)
                    s.x.focus(window)
                    # ... and the saver takes both back.
                    xs.wait_until(lambda: s.x.top_level_windows()[-1] != window, 5,
                                  "the saver back on top")
                    xs.wait_until(lambda: not xs.check_grid(s.x.screenshot(), desktop.pixels())[1],
                                  5, "the tiles whole again where the bystander's window was")
                    s.xdotool(*action)
                    self.assertEqual(xs.exit_status(p, 5), 0)
                    # Input after the end reaches the bystander: it is a fair witness, and
                    # the first thing it reports must be this, not the input sent before.
                    s.xdotool(*action)
                    expected = "KeyPress" if action[0] == "key" else "ButtonPress"
                    # The bystander prints one line per key or button press it receives.
                    self.assertEqual(victim.lines.next(), expected, "the bystander's first event")


if __name__ == "__main__":
    unittest.main()
