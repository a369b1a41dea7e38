"""What another client does to the locked saver's window is undone at once: unmapped, moved
off the screen, made small, reparented into a window of its own, covered by a window over the
whole screen, or destroyed (the saver makes a new one), the saver covers the screen again with
its grabs held, and the right password unlocks it."""

import unittest

import attack
from attack import X


def unmap(L):
    L.window.unmap()
    L.x.sync()


def move_off_the_screen(L):
    L.window.configure(x=5000, y=5000)
    L.x.sync()


def make_small(L):
    L.window.configure(x=100, y=100, width=50, height=40)
    L.x.sync()


def reparent(L):
    holder = L.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent, X.InputOutput,
                                  X.CopyFromParent, override_redirect=True)
    L.window.reparent(holder, 0, 0)
    L.x.sync()


def cover(L):
    w = L.root.create_window(0, 0, L.s.width, L.s.height, 0, X.CopyFromParent, X.InputOutput,
                             X.CopyFromParent, background_pixel=0x00FF00,
                             override_redirect=True)
    w.map()
    L.x.sync()


def destroy(L):
    L.window.destroy()
    L.x.sync()


ATTACKS = [
    ("unmapped", unmap),
    ("moved off the screen", move_off_the_screen),
    ("made small", make_small),
    ("reparented", reparent),
    ("covered", cover),
    ("destroyed", destroy),
]


class WindowAttacks(unittest.TestCase):
    def test_the_window_is_restored(self):
        attack.run_attacks(self, ATTACKS, after=lambda L: self.assertEqual(
            L.p.stderr.read(), b"", "the saver reported errors"))


if __name__ == "__main__":
    unittest.main()
