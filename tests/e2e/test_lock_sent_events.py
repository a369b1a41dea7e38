"""Events that another client sends (XSendEvent) are never input to the locked saver: a sent
focus change, keys that type the password, a click, a drag-and-drop offer of an atom that does
not exist (with and without the password dialog open) and a run of random client messages
leave the lock as it was, and the right password typed on the keyboard still unlocks."""

import random
import time
import unittest

import attack
from attack import X, event


def sent_focus_out(L):
    attack.send(L.x, L.window, event.FocusOut(window=L.window, detail=X.NotifyNonlinear,
                                              mode=X.NotifyNormal))


def key(L, name, window, kind):
    return kind(time=X.CurrentTime, root=L.root, window=window, same_screen=1, child=X.NONE,
                root_x=10, root_y=10, event_x=10, event_y=10, state=0,
                detail=attack.keycode(L.x, name))


def sent_password(L):
    # To the saver's window and to whichever window has the focus, as a real keyboard would.
    for target in (L.window, L.x.get_input_focus().focus):
        if not hasattr(target, "send_event"):
            continue
        for name in ["a", "h", "e", "m", "l", "i", "g", "Return"]:
            for kind in (event.KeyPress, event.KeyRelease):
                attack.send(L.x, target, key(L, name, target, kind), X.KeyPressMask |
                            X.KeyReleaseMask, True)
                attack.send(L.x, target, key(L, name, target, kind))


def sent_click(L):
    for kind in (event.ButtonPress, event.ButtonRelease):
        attack.send(L.x, L.window, kind(time=X.CurrentTime, root=L.root, window=L.window,
                                        same_screen=1, child=X.NONE, root_x=5, root_y=5,
                                        event_x=5, event_y=5, state=0, detail=1))
    attack.send(L.x, L.window, event.MotionNotify(
        time=X.CurrentTime, root=L.root, window=L.window, same_screen=1, child=X.NONE,
        root_x=300, root_y=300, event_x=300, event_y=300, state=0, detail=0))


def drag_offer(L):
    # Version 5, three offered types that are no atoms at all.
    enter = L.x.intern_atom("XdndEnter")
    attack.send(L.x, L.window, event.ClientMessage(
        window=L.window, client_type=enter,
        data=(32, [L.root.id, 5 << 24, 0x7FFFF0, 0x7FFFF1, 0x7FFFF2])))
    position = L.x.intern_atom("XdndPosition")
    attack.send(L.x, L.window, event.ClientMessage(
        window=L.window, client_type=position, data=(32, [L.root.id, 0, (5 << 16) | 5, 0, 0])))


def drag_offer_over_the_dialog(L):
    attack.open_dialog(L)
    drag_offer(L)
    time.sleep(0.2)
    attack.close_dialog(L)


def random_client_messages(L):
    rnd = random.Random(29)
    atoms = [L.x.intern_atom(n) for n in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "XdndDrop", "XdndLeave", "_XEMBED", "WM_TAKE_FOCUS")]
    for i in range(2000):
        atom = rnd.choice(atoms + [rnd.randrange(1, 1 << 29)])
        data = [rnd.choice([0, 1, rnd.randrange(1 << 32), L.window.id, atoms[1]])
                for _ in range(5)]
        L.window.send_event(event.ClientMessage(window=L.window, client_type=atom,
                                                data=(32, data)))
    L.x.sync()


ATTACKS = [
    ("a sent FocusOut", sent_focus_out),
    ("the password typed with XSendEvent", sent_password),
    ("a sent click and move", sent_click),
    ("a drag-and-drop offer of atoms that do not exist", drag_offer),
    ("the same offer while the password dialog is open", drag_offer_over_the_dialog),
    ("2000 random client messages", random_client_messages),
]


class SentEvents(unittest.TestCase):
    def test_sent_events_are_not_input(self):
        attack.run_attacks(self, ATTACKS)


if __name__ == "__main__":
    unittest.main()
