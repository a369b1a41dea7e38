"""Keys and text on the sdl backend, as a window of the layer receives them: WM_KEYDOWN with
the platform's virtual-key codes (WM_SYSKEYDOWN while Alt is down, but not AltGr, which is
Control with Alt), one WM_CHAR per printable character typed, Swedish letters included. Read
from bildsvep-window's report of what it gets."""

import subprocess
import unittest

import xsession as xs

# xdotool key name -> the lines bildsvep-window writes for it.
KEYS = [
    ("a", ["key 0x41", "char U+0061"]),
    ("shift+b", ["key 0x10", "key 0x42", "char U+0042"]),
    ("7", ["key 0x37", "char U+0037"]),
    ("F5", ["key 0x74"]),
    ("F12", ["key 0x7B"]),
    ("Left", ["key 0x25"]),
    ("Down", ["key 0x28"]),
    ("Prior", ["key 0x21"]),
    ("End", ["key 0x23"]),
    ("Delete", ["key 0x2E"]),
    # Keys without a printable character give no WM_CHAR, as on the headless backend: the
    # controls act on their WM_KEYDOWN.
    ("BackSpace", ["key 0x08"]),
    ("Tab", ["key 0x09"]),
    ("Return", ["key 0x0D"]),
    ("space", ["key 0x20", "char U+0020"]),
    ("ctrl+c", ["key 0x11", "key 0x43"]),
    ("alt+x", ["syskey 0x12", "syskey 0x58", "syschar U+0078"]),
]


class KeysAndText(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        self.tool = xs.Lines(self.s.start([xs.WINDOW_TOOL]).stdout)
        xs.wait_until(lambda: self.s.x.screenshot(300, 200, 1, 1).pixels[0] == xs.rgb(0, 0, 220),
                      10, "the windows")

    def tearDown(self):
        self.s.close()

    def test_virtual_keys(self):
        for name, expected in KEYS:
            with self.subTest(key=name):
                self.s.xdotool("key", name)
                self.assertEqual(self.tool.take(len(expected)), expected)

    def test_altgr_characters_are_plain_keys(self):
        # AltGr is Control with Alt: its keys are WM_KEYDOWN, so a dialog takes none of them
        # for a mnemonic, and the character comes as WM_CHAR.
        subprocess.run(["setxkbmap", "se"], env=self.s.env, check=True, timeout=20)
        for text, key in (("@", "0x32"), ("{", "0x37")):
            with self.subTest(text=text):
                self.s.xdotool("type", text)
                self.assertEqual(self.tool.take(3), ["key 0x12", "key " + key,
                                                     "char U+%04X" % ord(text)])

    def test_typed_text(self):
        # On a Swedish keyboard, where å, ä, ö and € (AltGr+E) are keys of their own. Letters
        # outside the keymap would make xdotool rebind a key for each, and a client that looks
        # the key up after xdotool has put the old mapping back loses the letter.
        subprocess.run(["setxkbmap", "se"], env=self.s.env, check=True, timeout=20)
        text = "Hej då, åäö €"
        self.s.xdotool("type", "--delay", "80", text)
        got = []
        while len(got) < len(text):
            line = self.tool.next()
            if line is None:
                break
            if line.startswith("char "):
                got.append(line)
        self.assertEqual("".join(chr(int(line[7:], 16)) for line in got), text)


if __name__ == "__main__":
    unittest.main()
