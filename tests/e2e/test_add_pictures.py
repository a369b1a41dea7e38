"""Adding pictures on the real display: `bildsvep /c`, "Lägg till...", two pictures chosen in the
open-file dialog by keyboard (one with å in its name), Info on one of them shows its preview,
the choice is confirmed, and OK stores both in control.ini."""

import os
import struct
import subprocess
import time
import unittest

import xsession as xs

MAGENTA = xs.rgb(255, 0, 255)


def write_bitmap(path, width, height, colour):
    """A 24-bit bitmap file of one colour."""
    stride = (width * 3 + 3) & ~3
    row = bytes(((colour & 255), (colour >> 8) & 255, (colour >> 16) & 255)) * width
    row += b"\0" * (stride - width * 3)
    bits = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(bits), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bits)


class AddPictures(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        subprocess.run(["setxkbmap", "se"], env=self.s.env, check=True, timeout=20)
        self.pictures = self.s.path("bilder")
        os.makedirs(self.pictures)
        write_bitmap(os.path.join(self.pictures, "båt.bmp"), 60, 300, MAGENTA)  # tall
        write_bitmap(os.path.join(self.pictures, "sol.bmp"), 300, 40, xs.rgb(255, 255, 0))
        with open(os.path.join(self.pictures, "inte en bild.txt"), "w") as f:
            f.write("text")

    def tearDown(self):
        self.s.close()

    def windows(self):
        return len(self.s.x.top_level_windows())

    def count(self, colour):
        return sum(1 for p in self.s.x.screenshot().pixels if p == colour)

    def shot(self, name):
        """Keeps a screenshot for a look when BILDSVEP_E2E_SHOTS names a directory."""
        where = os.environ.get("BILDSVEP_E2E_SHOTS")
        if where:
            xs.write_png(os.path.join(where, name + ".png"), self.s.x.screenshot())

    def key(self, *keys):
        for k in keys:
            self.s.xdotool("key", k)
            time.sleep(0.15)

    def test_two_pictures_chosen_by_keyboard_are_stored(self):
        p = self.s.start([xs.BINARY, "/c"], cwd=self.pictures)
        xs.wait_until(lambda: self.count(xs.rgb(0, 0, 128)) > 1000, 10, "the settings dialog")
        one = self.windows()
        self.key("alt+l")
        xs.wait_until(lambda: self.windows() > one, 10, "the open-file dialog")
        time.sleep(0.5)
        self.shot("add-pictures-open")
        # To the file list; the first picture is chosen and its name put in the edit.
        self.key("Tab", "Home")
        two = self.windows()
        self.key("alt+i")
        xs.wait_until(lambda: self.count(MAGENTA) > 1000, 10, "the preview of båt.bmp")
        self.shot("add-pictures-info")
        self.key("Escape")
        xs.wait_until(lambda: self.windows() == two, 10, "the information dialog to close")
        # Back in the file list: both pictures, then Enter confirms.
        self.key("alt+n", "Tab", "Home", "shift+Down")
        self.shot("add-pictures-two")
        self.key("Return")
        xs.wait_until(lambda: self.windows() == one, 10, "the open-file dialog to close")
        # The list has the focus through its label; Enter is OK.
        self.key("alt+f", "Return")
        self.assertEqual(xs.exit_status(p, 10), 0)
        with open(self.s.path("config/bildsvep/control.ini"), encoding="utf-8") as f:
            ini = f.read()
        self.assertIn("NumEntries1=2\n", ini)
        self.assertIn("Entry1_1=" + os.path.join(self.pictures, "båt.bmp") + "\n", ini)
        self.assertIn("Entry1_2=" + os.path.join(self.pictures, "sol.bmp") + "\n", ini)


if __name__ == "__main__":
    unittest.main()
