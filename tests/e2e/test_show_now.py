"""The show-now preview on the real display: `bildsvep /c`, then "Vis&a nu..." (Alt+A). The
configuration dialog goes and the small "Visa nu" dialog stands at the screen's top left; 4 to 7
seconds later a picture window of the list comes up inside the screen, the picture's pixels
within a one-pixel border; a window passing over it leaves it whole; a click takes it away; Esc brings the configuration dialog back, and
a second Esc ends the program."""

import os
import struct
import time
import unittest

import xsession as xs

WIDTH, HEIGHT = 48, 40
CAPTION = xs.rgb(0, 0, 128)
DESKTOP = xs.rgb(0, 128, 128)


def colour(x, y):
    return xs.rgb((x * 5) & 255, (y * 5) & 255, 200)


def write_picture(path):
    stride = (WIDTH * 3 + 3) // 4 * 4
    bits = b""
    for y in range(HEIGHT - 1, -1, -1):  # bottom row first
        row = b""
        for x in range(WIDTH):
            c = colour(x, y)
            row += bytes((c & 255, (c >> 8) & 255, c >> 16))
        bits += row + bytes(stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(bits), 0, 0, 54) + header + bits)


def find_picture(shot):
    """The screen place of the picture's top left pixel, or None."""
    first = colour(0, 0)
    for i, p in enumerate(shot.pixels):
        if p != first:
            continue
        x, y = i % shot.width, i // shot.width
        if x + WIDTH > shot.width or y + HEIGHT > shot.height:
            continue
        if all(shot.at(x + px, y + py) == colour(px, py)
               for py in range(HEIGHT) for px in range(WIDTH)):
            return x, y
    return None


def caption_top_left(shot):
    for y in range(shot.height):
        for x in range(shot.width):
            if shot.at(x, y) == CAPTION:
                return x, y
    return None


class ShowNow(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        self.s.x.set_root(DESKTOP)
        self.picture = self.s.path("bild.bmp")
        write_picture(self.picture)
        os.makedirs(self.s.path("config/bildsvep"), exist_ok=True)
        with open(self.s.path("config/bildsvep/control.ini"), "w") as f:
            f.write("[ScreenSaver.Bildsvep]\nPlaySounds=0\nActiveList=1\nNumEntries1=1\n"
                    "Entry1_1=%s\n" % self.picture)

    def tearDown(self):
        self.s.close()

    @staticmethod
    def at_top_left(caption):
        # The caption bar begins after the system-menu box, within the frame.
        return caption is not None and caption[0] < 40 and caption[1] < 8

    def shot(self):
        return self.s.x.screenshot()

    def test_a_picture_comes_a_click_takes_it_and_esc_brings_the_dialog_back(self):
        p = self.s.start([xs.BINARY, "/c"])
        dialog = xs.wait_until(lambda: caption_top_left(self.shot()), 15,
                               "the configuration dialog")
        self.assertGreater(dialog[0] + dialog[1], 20)  # at 34,32 dialog units
        self.s.xdotool("key", "alt+a")
        opened = time.monotonic()
        # The preview's own dialog at the screen's top left, the configuration dialog gone.
        xs.wait_until(lambda: self.at_top_left(caption_top_left(self.shot())), 5,
                      "the Visa nu dialog at the top left")
        self.assertIsNone(find_picture(self.shot()))
        place = xs.wait_until(lambda: find_picture(self.shot()), 12, "a picture window")
        waited = time.monotonic() - opened
        self.assertGreater(waited, 3.8)
        self.assertLess(waited, 8.5)
        shot = self.shot()
        x, y = place
        # Shown without taking the focus: the preview's dialog is still the active window.
        self.assertTrue(self.at_top_left(caption_top_left(shot)))
        self.assertGreaterEqual(x - 1, 0)
        self.assertGreaterEqual(y - 1, 0)
        self.assertLessEqual(x + WIDTH + 1, 640)
        self.assertLessEqual(y + HEIGHT + 1, 480)
        # The thin border: one pixel of one colour all round, the desktop beyond it.
        border = shot.at(x - 1, y - 1)
        self.assertNotEqual(border, DESKTOP)
        for bx in range(x - 1, x + WIDTH + 1):
            self.assertEqual(shot.at(bx, y - 1), border)
            self.assertEqual(shot.at(bx, y + HEIGHT), border)
        for by in range(y - 1, y + HEIGHT + 1):
            self.assertEqual(shot.at(x - 1, by), border)
            self.assertEqual(shot.at(x + WIDTH, by), border)

        # Another window passes over the picture: what X loses of it (nothing keeps it, neither
        # the X server nor the program) the picture window paints again from its picture.
        cover_colour = xs.rgb(255, 0, 255)
        cover = self.s.x.window(x + 5, y + 5, 20, 15, cover_colour)
        xs.wait_until(lambda: self.shot().at(x + 10, y + 10) == cover_colour, 2, "the cover")
        self.s.x.destroy_window(cover)
        xs.wait_until(lambda: find_picture(self.shot()) == place, 2,
                      "the picture painted again where the cover was")

        self.s.xdotool("mousemove", str(x + 20), str(y + 15))
        self.s.xdotool("click", "1")
        clicked = time.monotonic()
        xs.wait_until(lambda: find_picture(self.shot()) is None, 3, "the picture to go")
        self.assertLess(time.monotonic() - clicked, 1.5)

        # The click left the keyboard with the preview's dialog: Esc ends the preview.
        self.s.xdotool("key", "Escape")
        xs.wait_until(lambda: caption_top_left(self.shot()) == dialog, 5,
                      "the configuration dialog back in its place")
        self.assertIsNone(find_picture(self.shot()))
        self.s.xdotool("key", "Escape")
        self.assertEqual(xs.exit_status(p, 10), 0)


if __name__ == "__main__":
    unittest.main()
