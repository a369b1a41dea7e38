"""A flood of 100 000 XTEST events (pointer moves with keys among them, or keys alone) does not
break the lock: once it is over, the saver still holds the keyboard and pointer and shows its
tiles, the bystander got nothing, and the password typed then unlocks. (What the flood costs
in CPU and memory is measured by bench/lock_flood.py.)"""

import unittest

import attack
import xsession as xs


class Flood(unittest.TestCase):
    def test_the_lock_holds_through_a_flood(self):
        with xs.Session(640, 480) as s:
            L = attack.Locked(s)
            for keys_only in (False, True):
                what = "a flood of keys" if keys_only else "a flood of moves and keys"
                with self.subTest(flood=what):
                    L.start()
                    attack.flood(s, 100000, keys_only)
                    attack.until_quiet(L.p.pid)
                    # The flood's first key opened the dialog; its letters filled the field.
                    # On a busy machine the saver may still be at the flood's tail: how soon
                    # it is done is a figure of bench/lock_flood.py, not a condition here.
                    attack.close_dialog(L, timeout=60)
                    attack.open_dialog(L, timeout=60)
                    attack.close_dialog(L, timeout=60)
                    L.assert_held(self, what)


if __name__ == "__main__":
    unittest.main()
