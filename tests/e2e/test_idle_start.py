"""Started on idle as a user would set it up: the X server's idle timer (`xset s 3`) and
xss-lock running `bildsvep /s` on its saver event. After 3 s without input the tiles show, cut
from the desktop, and stay: the server's own blanking is held off while the saver runs (the
MIT-SCREEN-SAVER state never turns on) and comes back when it ends. (xss-lock itself ends when
its locker does on a machine without a login manager, as here, so it starts the saver once.) A key ends the saver; with
password protection on, the key asks for the password."""

import ctypes
import os
import time
import unittest

import xsession as xs

HEMLIG = b"\xDD\x45\x4D\x4C\x49\xD7"  # the stored form of "hemlig"
YELLOW = xs.rgb(255, 255, 0)          # the password dialog's icon
IDLE = 3


class _SaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]


_xss = ctypes.CDLL("libXss.so.1")
_xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(_SaverInfo)]
SAVER_ON = 1


def server_saver_state(s):
    info = _SaverInfo()
    root = xs._xlib.XRootWindow(s.x.dpy, 0)
    if not _xss.XScreenSaverQueryInfo(s.x.dpy, root, ctypes.byref(info)):
        raise AssertionError("no MIT-SCREEN-SAVER extension")
    return info.state


class IdleStart(unittest.TestCase):
    def start_on_idle(self, s, settings=None):
        desktop = xs.standard_desktop(640, 480)
        desktop.draw(s.x)
        if settings:
            folder = s.path("config/bildsvep")
            os.makedirs(folder, mode=0o700)
            with open(os.path.join(folder, "control.ini"), "wb") as f:
                f.write(settings)
        s.start(["xset", "s", str(IDLE), str(IDLE)]).wait(10)
        started = time.monotonic()
        s.start(["xss-lock", "--", xs.BINARY, "/s"])
        xs.wait_until(s.grid_shown, IDLE + 8, "the saver started on idle", interval=0.05)
        waited = time.monotonic() - started
        self.assertGreaterEqual(waited, IDLE - 0.5, "the saver came before the idle time")
        size, problems = xs.check_grid(s.x.screenshot(), desktop.pixels())
        self.assertEqual(problems, [], "the tiles are cut from the desktop (cell %s)" % (size,))
        return desktop

    def test_tiles_stay_while_the_server_would_blank_and_a_key_ends_them(self):
        with xs.Session(640, 480) as s:
            desktop = self.start_on_idle(s)
            # Two more idle periods: the server's blanking never comes on over the saver.
            end = time.monotonic() + 2 * IDLE
            while time.monotonic() < end:
                self.assertNotEqual(server_saver_state(s), SAVER_ON, "the server blanked")
                self.assertTrue(s.grid_shown(), "the tiles went")
                time.sleep(0.25)
            s.xdotool("key", "space")
            xs.wait_until(lambda: s.x.screenshot().pixels == desktop.pixels(), 5,
                          "the desktop back after a key")
            # Given back: after another idle period the server's blanking comes on again.
            xs.wait_until(lambda: server_saver_state(s) == SAVER_ON, IDLE + 3,
                          "the server's blanking back after the saver", interval=0.1)

    def test_with_password_protection_a_key_asks(self):
        with xs.Session(640, 480) as s:
            self.start_on_idle(s, b"[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\n"
                                  b"Password=" + HEMLIG + b"\n")
            s.xdotool("key", "a")
            xs.wait_until(lambda: YELLOW in s.x.screenshot().pixels, 5, "the password dialog")
            s.xdotool("type", "--delay", "30", "hemlig")
            s.xdotool("key", "Return")
            xs.wait_until(lambda: not s.grid_shown(), 5, "the saver gone after the password")


if __name__ == "__main__":
    unittest.main()
