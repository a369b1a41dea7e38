"""Under a window manager (openbox) the locked saver's window is one the manager does not
manage: asked to iconify it, switching to another desktop, a move through the manager's own
tool, and a restart or replacement of the manager leave the saver covering the screen with its
grabs held, and the right password unlocks it."""

import subprocess
import time
import unittest

import attack
from attack import X, event


def iconify(L):
    # What a task bar asks of the manager.
    change = L.x.intern_atom("WM_CHANGE_STATE")
    L.root.send_event(event.ClientMessage(window=L.window, client_type=change,
                                          data=(32, [3, 0, 0, 0, 0])),
                      event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    L.x.sync()
    L.s.xdotool("windowminimize", L.window.id)


def other_desktop(L):
    L.s.xdotool("set_num_desktops", 2)
    L.s.xdotool("set_desktop", 1)


def move_through_the_manager(L):
    L.s.xdotool("windowmove", L.window.id, 300, 300)


def restart_the_manager(L):
    subprocess.run(["openbox", "--restart"], env=L.s.env, timeout=10)
    time.sleep(0.5)


def replace_the_manager(L):
    L.s.start(["openbox", "--replace", "--sm-disable"], stdout=subprocess.DEVNULL,
              stderr=subprocess.DEVNULL)
    time.sleep(0.5)


ATTACKS = [
    ("asked to iconify", iconify),
    ("another desktop", other_desktop),
    ("moved by the manager's tool", move_through_the_manager),
    ("the manager restarted", restart_the_manager),
    ("the manager replaced", replace_the_manager),
]


class UnderWindowManager(unittest.TestCase):
    def test_the_manager_cannot_take_the_window(self):
        attack.run_attacks(self, ATTACKS, manager=True,
                           after=lambda L: L.s.xdotool("set_desktop", 0))


if __name__ == "__main__":
    unittest.main()
