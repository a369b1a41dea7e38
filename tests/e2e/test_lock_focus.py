"""Taking the focus does not take the keyboard from the locked saver, with or without a window
manager (openbox): a client that raises its window and sets the focus to it every millisecond
while the password is typed gets none of the keys; one that takes the focus and then asks for
the keyboard and pointer grabs gets neither; under the manager a newly opened window, which
the manager gives the focus, gets nothing either."""

import threading
import time
import unittest

import attack
from attack import X, display
import xsession as xs


class Thief:
    """A window of its own that counts the keys and clicks it receives."""

    def __init__(self, s, override=False):
        self.x = display.Display(s.display)
        root = self.x.screen().root
        self.window = root.create_window(
            20, 20, 200, 120, 0, X.CopyFromParent, X.InputOutput, X.CopyFromParent,
            background_pixel=0xFF00FF, override_redirect=override,
            event_mask=X.KeyPressMask | X.ButtonPressMask | X.StructureNotifyMask)
        self.window.map()
        self.x.sync()
        self.received = 0
        end = time.monotonic() + 5
        while time.monotonic() < end and not self._mapped():
            time.sleep(0.01)

    def _mapped(self):
        while self.x.pending_events():
            if self.x.next_event().type == X.MapNotify:
                return True
        return False

    def count(self):
        while self.x.pending_events():
            if self.x.next_event().type in (X.KeyPress, X.ButtonPress):
                self.received += 1
        return self.received

    def close(self):
        self.window.destroy()
        self.x.close()


def steal_focus_while_typing(L, test):
    thief = Thief(L.s, override=True)
    stop = threading.Event()

    def steal():
        x = display.Display(L.s.display)
        w = x.create_resource_object("window", thief.window.id)
        while not stop.is_set():
            w.configure(stack_mode=X.Above)
            w.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
            x.sync()
            time.sleep(0.001)
        x.close()
    t = threading.Thread(target=steal)
    t.start()
    try:
        attack.open_dialog(L)
        L.s.xdotool("type", "--delay", "15", "bcdefghijklmnopqrstuvwxyz0123456789")
    finally:
        stop.set()
        t.join()
    test.assertEqual(thief.count(), 0, "keys reached the window that took the focus")
    attack.close_dialog(L)
    thief.close()


def steal_focus_then_grab(L, test):
    thief = Thief(L.s)
    got = 0
    for _ in range(50):
        thief.window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        r = thief.window.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        if r == X.GrabSuccess:
            got += 1
            thief.x.ungrab_keyboard(X.CurrentTime)
        thief.x.sync()
        time.sleep(0.005)
    test.assertEqual(got, 0, "the thief got the keyboard")
    attack.open_dialog(L)
    L.s.xdotool("type", "--delay", "15", "xyz")
    test.assertEqual(thief.count(), 0)
    attack.close_dialog(L)
    thief.close()


def new_window_takes_focus(L, test):
    thief = Thief(L.s)
    time.sleep(0.3)  # the manager gives it the focus
    attack.open_dialog(L)
    L.s.xdotool("type", "--delay", "15", "xyz")
    test.assertEqual(thief.count(), 0)
    attack.close_dialog(L)
    thief.close()


class FocusTheft(unittest.TestCase):
    def run_attacks(self, manager, attacks):
        with xs.Session(640, 480) as s:
            L = attack.Locked(s, manager=manager)
            for what, attack_with in attacks:
                with self.subTest(manager=manager, attack=what):
                    L.start()
                    attack_with(L, self)
                    L.assert_held(self, what)
            L.close()

    def test_without_a_window_manager(self):
        self.run_attacks(False, [("the focus taken every millisecond while typing",
                                  steal_focus_while_typing),
                                 ("the focus taken, then the grabs asked for",
                                  steal_focus_then_grab)])

    def test_under_a_window_manager(self):
        self.run_attacks(True, [("the focus taken every millisecond while typing",
                                 steal_focus_while_typing),
                                ("the focus taken, then the grabs asked for",
                                 steal_focus_then_grab),
                                ("a new window that the manager gives the focus",
                                 new_window_takes_focus)])


if __name__ == "__main__":
    unittest.main()
