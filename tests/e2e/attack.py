"""What the lock's end-to-end tests share: a saver locked with a password and a bystander
under the pointer, attacking clients of our own (python-xlib), and the checks that the lock
still holds after an attack: another client's keyboard and pointer grabs fail, the screen
shows the saver and not the desktop, the bystander received nothing, and the right password
still unlocks."""

import os
import subprocess
import sys
import time

try:
    import Xlib  # noqa: F401
except ImportError:  # a Python of its own that does not see the system's packages
    sys.path.append("/usr/lib/python3/dist-packages")
from Xlib import X, Xatom, display, error  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
from Xlib.protocol import event  # noqa: E402

import xsession as xs  # noqa: E402

# The stored form of "hemlig" (upper-cased and mixed with the default constant).
HEMLIG = b"\xDD\x45\x4D\x4C\x49\xD7"
YELLOW = xs.rgb(255, 255, 0)  # the password dialog's exclamation icon
VICTIM = (200, 150, 240, 180)  # under the pointer


def lock_with_password(s):
    folder = s.path("config/bildsvep")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "control.ini"), "wb") as f:
        f.write(b"[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" + HEMLIG +
                b"\n")


def start_window_manager(s):
    s.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xs.wait_until(lambda: b"window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=s.env,
        capture_output=True).stdout, 10, "the window manager")


class Locked:
    """A desktop with a bystander that has the focus and the pointer, the password "hemlig",
    an attacker's connection, and `bildsvep /s` started over it by start()."""

    def __init__(self, s, manager=False):
        self.s = s
        xs.standard_desktop(s.width, s.height).draw(s.x)
        if manager:
            start_window_manager(s)
        lock_with_password(s)
        self.victim, self.victim_window = s.victim(*VICTIM)
        self.x = None
        self.desktop = None
        self.p = None

    def start(self):
        s = self.s
        s.xdotool("mousemove", s.width // 2, s.height // 2)
        s.x.focus(self.victim_window)
        # What the saver will capture, once a window manager has drawn its frames.
        shots = [s.x.screenshot()]

        def settled():
            time.sleep(0.05)
            shots.append(s.x.screenshot())
            return shots[-1].pixels == shots[-2].pixels
        xs.wait_until(settled, 10, "the desktop to settle")
        self.desktop = shots[-1]
        self.p, _ = s.start_saver()
        # The attacker: a client of its own for each saver, and what it made goes with it.
        self.x = display.Display(s.display)
        self.root = self.x.screen().root
        self.window = self.saver_window()
        return self

    def close(self):
        if self.x:
            self.x.close()
            self.x = None

    def saver_window(self):
        """The saver's X window: the top child of the root once it runs."""
        tops = self.root.query_tree().children
        return tops[-1]

    def grabs_fail(self):
        k = self.root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        p = self.root.grab_pointer(True, X.ButtonPressMask, X.GrabModeAsync, X.GrabModeAsync,
                                   X.NONE, X.NONE, X.CurrentTime)
        if k == X.GrabSuccess:
            self.x.ungrab_keyboard(X.CurrentTime)
        if p == X.GrabSuccess:
            self.x.ungrab_pointer(X.CurrentTime)
        self.x.sync()
        return k == X.AlreadyGrabbed and p == X.AlreadyGrabbed

    def shows_saver(self):
        """The saver's tiles fill the screen; nothing of the desktop shows through."""
        return not xs.check_grid(self.s.x.screenshot(), self.desktop.pixels)[1]

    def assert_held(self, test, what, shows=None):
        """After an attack: the lock holds, and the right password ends it. `shows` says
        whether the screen shows the saver (by default: its tiles over the whole screen)."""
        if self.p.poll() is not None:
            test.fail("the saver ended (%d) after %s: %s"
                      % (self.p.returncode, what, self.p.stderr.read().decode()))
        test.assertTrue(self.grabs_fail(), "another client could grab after " + what)
        try:
            xs.wait_until(shows or self.shows_saver, 5, "the saver whole on the screen after " + what)
        except AssertionError:
            xs.write_png("/tmp/bildsvep-e2e-lock.png", self.s.x.screenshot())
            xs.write_png("/tmp/bildsvep-e2e-lock-desktop.png", self.desktop)
            raise
        open_dialog(self)
        self.s.xdotool("type", "--delay", "20", "hemlig")
        self.s.xdotool("key", "Return")
        test.assertEqual(xs.exit_status(self.p, 5), 0, "the password did not unlock")
        test.assertIsNone(self.victim.lines.next(0.2), "the bystander received input: " + what)
        self.close()


def run_attacks(test, attacks, manager=False, after=None):
    """Each attack on a saver of its own, then the checks that the lock held; `after(L)` runs
    once they passed."""
    with xs.Session(640, 480) as s:
        L = Locked(s, manager=manager)
        for what, attack_with in attacks:
            with test.subTest(attack=what):
                L.start()
                attack_with(L)
                time.sleep(0.2)
                L.assert_held(test, what)
                if after:
                    after(L)
        L.close()


def open_dialog(L, timeout=5):
    """A key opens the password dialog; keys typed before it is up are not for it."""
    L.s.xdotool("key", "a")
    xs.wait_until(lambda: YELLOW in L.s.x.screenshot().pixels, timeout, "the password dialog")


def close_dialog(L, timeout=5):
    L.s.xdotool("key", "Escape")
    gone = []

    def closed():
        # Three looks in a row: a window over the saver for a moment may hide the dialog.
        gone.append(YELLOW not in L.s.x.screenshot().pixels)
        return gone[-3:] == [True] * 3
    xs.wait_until(closed, timeout, "the dialog gone", interval=0.05)


def send(x, window, ev, mask=0, propagate=False):
    window.send_event(ev, event_mask=mask, propagate=propagate)
    x.sync()


def keycode(x, name):
    return x.keysym_to_keycode(Xlib.XK.string_to_keysym(name))


import Xlib.XK  # noqa: E402


# --- floods: XTEST input as fast as a client can send it (through Xlib, for speed) ---------

def flood(s, count, keys_only=False):
    """Sends `count` XTEST events: pointer moves over the whole screen with a key pressed and
    released after every 98 of them, or key presses and releases only. Returns the seconds
    it took to send them."""
    import ctypes
    import ctypes.util
    tst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    tst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_int, ctypes.c_ulong]
    tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                      ctypes.c_ulong]
    x11 = xs._xlib
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    d = x11.XOpenDisplay(s.display.encode())
    keys = [x11.XKeysymToKeycode(d, ord(c)) for c in "qwertyuiop"]
    start = time.monotonic()
    sent = 0
    while sent < count:
        moves = 0 if keys_only else 98
        for j in range(moves):
            tst.XTestFakeMotionEvent(d, 0, (sent * 7 + j) % s.width, (sent * 3 + j) % s.height, 0)
        for j in range(50 if keys_only else 1):
            k = keys[(sent + j) % len(keys)]
            tst.XTestFakeKeyEvent(d, k, 1, 0)
            tst.XTestFakeKeyEvent(d, k, 0, 0)
        sent += 100
        if sent % 5000 == 0:
            x11.XFlush(d)
    x11.XSync(d, 0)
    seconds = time.monotonic() - start
    x11.XCloseDisplay(d)
    return seconds


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
    return 0


def until_quiet(pid, limit=120):
    """Waits until the process has stopped taking CPU; returns the peak resident size (MB)."""
    peak, last, end = resident_mb(pid), cpu_seconds(pid), time.monotonic() + limit
    while time.monotonic() < end:
        time.sleep(0.2)
        peak = max(peak, resident_mb(pid))
        now = cpu_seconds(pid)
        if now - last < 0.03:
            break
        last = now
    return peak
