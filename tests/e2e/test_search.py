"""The picture search on a real X server, keyboard only: `bildsvep /c`, Sök bilder, the
machine's own roots offered, the first one chosen, a pattern that only this test's pictures
match, automatic adding, start; the progress window shows and goes, OK stores exactly those
pictures. A second search, cancelled from the progress window with Esc, leaves the list as it
was."""

import os
import subprocess
import time
import unittest

import xsession as xs

TEAL = xs.rgb(0, 128, 128)
CAPTION = xs.rgb(0, 0, 128)


def our_keys(path):
    keys = {}
    section = None
    with open(path) as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                section = line.strip("[]")
            elif "=" in line and section == "ScreenSaver.Bildsvep":
                k, v = line.split("=", 1)
                keys[k] = v
    return keys


class Search(unittest.TestCase):
    def setUp(self):
        self.s = xs.Session(640, 480)
        self.s.x.set_root(TEAL)
        self.tag = "Unik%dx" % os.getpid()
        folder = self.s.path("bilder")
        os.makedirs(os.path.join(folder, "Djup"))
        self.pictures = sorted([os.path.join(folder, "%sA.bmp" % self.tag),
                                os.path.join(folder, "Djup", "%s-b.BMP" % self.tag)],
                               key=str.lower)
        for p in self.pictures:
            xs.write_picture(p, 8, 6)
        with open(os.path.join(folder, "%s-trasig.bmp" % self.tag), "wb") as f:
            f.write(b"not a picture")
        self.later = os.path.join(folder, "%s-senare.bmp" % self.tag)
        os.makedirs(self.s.path("config/bildsvep"), mode=0o700)
        self.ini = self.s.path("config/bildsvep/control.ini")

    def tearDown(self):
        self.s.close()

    def window(self, name):
        """Whether a window of ours has the caption (looked up by the ASCII part, compared
        whole, since the search's patterns see bytes)."""
        r = subprocess.run(["xdotool", "search", "--name", "Bildsvep"], env=self.s.env,
                           capture_output=True, text=True, timeout=20)
        for w in r.stdout.split():
            n = subprocess.run(["xdotool", "getwindowname", w], env=self.s.env,
                               capture_output=True, text=True, timeout=20)
            if n.stdout.strip() == name:
                return True
        return False

    def open_dialog(self):
        p = self.s.saver("/c")

        def shown():
            if p.poll() is not None:
                raise AssertionError("the dialog ended early with %d: %s"
                                     % (p.returncode, p.stderr.read().decode()))
            return self.window("Bildsvep - inställningar")
        xs.wait_until(shown, 10, "the configuration dialog")
        time.sleep(0.5)
        return p

    def keys(self, *names):
        for name in names:
            self.s.xdotool("key", name)
            time.sleep(0.15)

    def start_search(self):
        # From the list chooser: the list, "Lägg till...", "Sök bilder..." (Space presses it).
        self.keys("Tab", "Tab", "Tab", "space")
        xs.wait_until(lambda: self.window("Bildsvep - sök bilder"), 10,
                      "the search criteria dialog")
        time.sleep(0.3)
        # "&Enheter:" puts the focus on the roots; Space chooses the first one.
        self.keys("alt+e", "space")
        self.keys(*["Tab"] * 6)  # to the pattern, whose text is then selected
        self.s.xdotool("type", "--delay", "40", "*%s*" % self.tag)
        self.keys("Tab", "space")  # "Lägg till automatiskt"
        self.keys("Return")

    def ok(self, p):
        self.keys("alt+f", "Return")  # the focus to the list, then the default button OK
        self.assertEqual(xs.exit_status(p, 20), 0)

    def test_found_pictures_are_stored_and_a_cancelled_search_adds_nothing(self):
        p = self.open_dialog()
        self.start_search()
        progress = "Bildsvep - söker bilder"
        xs.wait_until(lambda: self.window(progress), 10, "the progress window")
        xs.wait_until(lambda: not self.window(progress), 300, "the end of the search", 0.2)
        self.assertTrue(self.window("Bildsvep - inställningar"))
        self.ok(p)
        keys = our_keys(self.ini)
        self.assertEqual(keys.get("NumEntries1"), str(len(self.pictures)), keys)
        self.assertEqual([keys.get("Entry1_%d" % (k + 1)) for k in range(len(self.pictures))],
                         self.pictures)

        # Again, with one more picture to find, cancelled from the progress window.
        xs.write_picture(self.later, 8, 6)
        p = self.open_dialog()
        self.start_search()
        xs.wait_until(lambda: self.window(progress), 10, "the progress window")
        self.keys("Escape")
        xs.wait_until(lambda: not self.window(progress), 10, "the progress window to go")
        self.ok(p)
        self.assertEqual(our_keys(self.ini), keys)


if __name__ == "__main__":
    unittest.main()
