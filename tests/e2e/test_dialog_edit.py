"""A dialog on the real display: template 2003 in an SDL window of its own, its caption drawn by
the layer; the keyboard reaches edit 1025 through its label's mnemonic (Alt+N), xdotool types
into it, Swedish letters included, and Enter (the default button OK) reads the text back.
Also: Tab moves the focus through the template's tab stops, and Esc cancels."""

import os
import subprocess
import unittest

import xsession as xs

PROBE = os.path.join(xs.BUILD_DIR, "bildsvep-dialog")


class DialogEdit(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        # A Swedish keyboard, as the dialog's users have: å, ä and ö are keys of their own.
        # Letters outside the keymap would make xdotool rebind a key for each, and a client that
        # looks the key up after xdotool has put the old mapping back loses the letter.
        subprocess.run(["setxkbmap", "se"], env=self.s.env, check=True, timeout=20)
        self.out = xs.Lines(self.s.start([PROBE, "2003"]).stdout)
        self.assertEqual(self.out.next(10), "ready")
        # The caption bar, dark blue while active, at the dialog's top (34,32 dialog units).
        xs.wait_until(lambda: self.caption_shown(), 10, "the dialog's caption")

    def tearDown(self):
        self.s.close()

    def caption_shown(self):
        shot = self.s.x.screenshot()
        return any(shot.at(x, y) == xs.rgb(0, 0, 128) for y in range(40, 120, 2) for x in range(80, 400, 8))

    def caption_top_left(self):
        shot = self.s.x.screenshot()
        for y in range(shot.height):
            for x in range(shot.width):
                if shot.at(x, y) == xs.rgb(0, 0, 128):
                    return x, y
        return None

    def test_caption_drag_moves_the_dialog(self):
        x, y = self.caption_top_left()
        grab = (x + 120, y + 6)
        self.s.xdotool("mousemove", str(grab[0]), str(grab[1]))
        self.s.xdotool("mousedown", "1")
        self.s.xdotool("mousemove", str(grab[0] + 60), str(grab[1] + 40))
        self.s.xdotool("mouseup", "1")
        xs.wait_until(lambda: self.caption_top_left() == (x + 60, y + 40), 10, "the moved caption")

    def test_typed_text_reads_back(self):
        self.s.xdotool("key", "alt+n")
        self.assertEqual(self.out.next(), "focus 1025")
        self.s.xdotool("type", "--delay", "80", "Olle ärvde öl på ön")
        self.s.xdotool("key", "BackSpace")
        self.s.xdotool("key", "Return")
        self.assertEqual(self.out.next(), "edit 1025 Olle ärvde öl på ö")
        self.assertEqual(self.out.next(), "ended 1")

    def test_a_mnemonic_typed_in_the_edit_is_not_typed_into_it(self):
        # Alt+N again, with the focus already in the edit: the letter is the mnemonic only.
        self.s.xdotool("key", "alt+n")
        self.assertEqual(self.out.next(), "focus 1025")
        self.s.xdotool("key", "alt+n")
        self.s.xdotool("type", "--delay", "80", "12")
        self.s.xdotool("key", "Return")
        self.assertEqual(self.out.next(), "edit 1025 12")
        self.assertEqual(self.out.next(), "ended 1")

    def test_tab_reaches_the_edit_and_escape_cancels(self):
        for _ in range(6):  # combo, list, Lägg till, Sök bilder, Visa nu, Tona in, then the edit
            self.s.xdotool("key", "Tab")
        self.assertEqual(self.out.next(), "focus 1025")
        self.s.xdotool("type", "--delay", "80", "12")
        self.s.xdotool("key", "Escape")
        self.assertEqual(self.out.next(), "ended 2")


if __name__ == "__main__":
    unittest.main()
