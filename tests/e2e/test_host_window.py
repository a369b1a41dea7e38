"""Inside another program's window, as a screen-saver daemon's programs run: `-root` plays on
the root window, `-window-id ID` inside a window the test made (and nowhere else), and with
XSCREENSAVER_WINDOW in the environment inside that window. The desktop comes from the
screenshot the daemon left on the window (a pixmap in _SCREENSAVER_SCREENSHOT), else from the
window's own contents. SIGTERM and SIGINT end it with status 0, and so does the window's destruction; a window that does not exist is
refused in one line with status 1; a preview pane a few hundred pixels wide shows tiles too, or stays black where its size gives
no grid."""

import ctypes
import os
import signal
import time
import unittest

import xsession as xs

_x = xs._xlib
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XCreatePixmap.restype = ctypes.c_ulong
_x.XCreatePixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint,
                             ctypes.c_uint]
_x.XCreateGC.restype = ctypes.c_void_p
_x.XCreateGC.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_void_p]
_x.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
_x.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int,
                              ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
_x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                               ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                             ctypes.c_int, ctypes.c_ulong]
_x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                            ctypes.c_ulong]
XA_PIXMAP = 20
GRAB_SUCCESS, GRAB_ASYNC = 0, 1
PANE = (100, 80, 400, 300)
GREEN = xs.rgb(0, 128, 0)


def stripes(width, height):
    """The daemon's screenshot: vertical bands of eight colours, so every tile differs."""
    colours = [xs.rgb(200, 40, 40), xs.rgb(40, 200, 40), xs.rgb(40, 40, 200),
               xs.rgb(200, 200, 40), xs.rgb(200, 40, 200), xs.rgb(40, 200, 200),
               xs.rgb(120, 60, 20), xs.rgb(250, 250, 250)]
    return [colours[(x // 23) % 8] for y in range(height) for x in range(width)], colours


def leave_screenshot(conn, window, width, height):
    """Does what the daemon does before it blanks: a pixmap of the whole screen on the
    window's _SCREENSAVER_SCREENSHOT property. Returns the pixmap's pixels."""
    pixels, colours = stripes(width, height)
    pixmap = _x.XCreatePixmap(conn.dpy, conn.root, width, height, 24)
    gc = _x.XCreateGC(conn.dpy, pixmap, 0, None)
    for x0 in range(0, width, 23):
        _x.XSetForeground(conn.dpy, gc, colours[(x0 // 23) % 8])
        _x.XFillRectangle(conn.dpy, pixmap, gc, x0, 0, 23, height)
    atom = _x.XInternAtom(conn.dpy, b"_SCREENSAVER_SCREENSHOT", 0)
    value = ctypes.c_ulong(pixmap)
    _x.XChangeProperty(conn.dpy, window, atom, XA_PIXMAP, 32, 0, ctypes.byref(value), 1)
    _x.XSync(conn.dpy, 0)
    return pixels


def crop(pixels, width, x, y, w, h):
    return [pixels[(y + r) * width + x + c] for r in range(h) for c in range(w)]


def outside(image, rect):
    x0, y0, w, h = rect
    return [p for i, p in enumerate(image.pixels)
            if not (x0 <= i % image.width < x0 + w and y0 <= i // image.width < y0 + h)]


class HostWindow(unittest.TestCase):
    def tiles_in(self, s, rect, expected):
        x, y, w, h = rect
        found = []

        # A frame may catch a tile part of the way into the hole; the next one at rest shows.
        def grid():
            found[:] = xs.check_grid(s.x.screenshot(x, y, w, h), expected)
            return not found[1]
        try:
            xs.wait_until(grid, 10, "tiles in the window", interval=0.05)
        except AssertionError:
            self.fail("no tiles in the window: cell %s, %s" % tuple(found))

    def ends_on(self, p, sig):
        p.send_signal(sig)
        self.assertEqual(xs.exit_status(p, 3), 0)
        self.assertEqual(p.stderr.read().decode(), "", "nothing said")

    def test_root_window_shows_tiles_and_sigterm_ends_it(self):
        with xs.Session(640, 480) as s:
            s.x.set_root(xs.rgb(0, 128, 128))
            p = s.start([xs.BINARY, "-root"])
            self.tiles_in(s, (0, 0, 640, 480), [xs.rgb(0, 128, 128)] * (640 * 480))
            # The daemon takes the input: a key, a click and a movement change nothing here.
            s.xdotool("key", "space")
            s.xdotool("click", 1)
            s.xdotool("mousemove_relative", "--", 20, 20)
            time.sleep(0.5)
            self.assertIsNone(p.poll(), "input ended a program inside the daemon's window")
            self.assertNotIn(xs.rgb(255, 255, 0), s.x.screenshot().pixels, "a password dialog")
            self.ends_on(p, signal.SIGTERM)

    def test_a_window_of_its_own_only_that_window_and_sigint_ends_it(self):
        with xs.Session(640, 480) as s:
            xs.standard_desktop(640, 480).draw(s.x)
            win = s.x.window(*PANE, GREEN)
            before = s.x.screenshot()
            p = s.start([xs.BINARY, "-window-id", str(win)])
            self.tiles_in(s, PANE, [GREEN] * (PANE[2] * PANE[3]))
            time.sleep(0.5)  # moves go on: still nothing outside
            self.assertEqual(outside(s.x.screenshot(), PANE), outside(before, PANE),
                             "drawn outside the window")
            self.ends_on(p, signal.SIGINT)

    def test_the_daemons_screenshot_is_the_desktop_cut_into_tiles(self):
        with xs.Session(640, 480) as s:
            xs.standard_desktop(640, 480).draw(s.x)
            # The daemon holds keyboard and pointer while its programs play: none is needed.
            self.assertEqual(_x.XGrabKeyboard(s.x.dpy, s.x.root, 0, GRAB_ASYNC, GRAB_ASYNC, 0),
                             GRAB_SUCCESS)
            self.assertEqual(_x.XGrabPointer(s.x.dpy, s.x.root, 0, 0, GRAB_ASYNC, GRAB_ASYNC, 0,
                                             0, 0), GRAB_SUCCESS)
            win = s.x.window(*PANE, xs.rgb(0, 0, 0))
            shot = leave_screenshot(s.x, win, 640, 480)
            s.env["XSCREENSAVER_WINDOW"] = hex(win)
            p = s.start([xs.BINARY, "-root"])
            self.tiles_in(s, PANE, crop(shot, 640, *PANE))
            self.ends_on(p, signal.SIGTERM)

    def test_a_small_preview_pane(self):
        with xs.Session(640, 480) as s:
            pane = (20, 20, 240, 180)
            win = s.x.window(*pane, GREEN)
            p = s.start([xs.BINARY, "-window-id", hex(win)])
            self.tiles_in(s, pane, [GREEN] * (pane[2] * pane[3]))
            self.ends_on(p, signal.SIGTERM)

    def test_a_pane_whose_width_gives_no_grid_stays_black(self):
        # 458 = 2 x 229: no cell width between a twentieth and a tenth of it divides it.
        with xs.Session(640, 480) as s:
            pane = (20, 20, 458, 300)
            win = s.x.window(*pane, GREEN)
            p = s.start([xs.BINARY, "-window-id", hex(win)])
            xs.wait_until(lambda: set(s.x.screenshot(*pane).pixels) == {0}, 5, "a black pane")
            time.sleep(0.5)
            self.assertEqual(set(s.x.screenshot(*pane).pixels), {0}, "the pane stays black")
            self.ends_on(p, signal.SIGTERM)

    def test_the_window_destroyed_ends_it(self):
        with xs.Session(640, 480) as s:
            win = s.x.window(*PANE, GREEN)
            p = s.start([xs.BINARY, "-window-id", str(win)])
            self.tiles_in(s, PANE, [GREEN] * (PANE[2] * PANE[3]))
            _x.XDestroyWindow(s.x.dpy, win)
            _x.XSync(s.x.dpy, 0)
            self.assertEqual(xs.exit_status(p, 3), 0)

    def test_no_such_window_is_refused_in_one_line(self):
        with xs.Session(640, 480) as s:
            for argv in (["-window-id", "0x7fffff0"], ["-window-id", "twelve"], ["-window-id"]):
                p = s.start([xs.BINARY] + argv)
                self.assertEqual(xs.exit_status(p, 5), 1, argv)
                lines = p.stderr.read().decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("bildsvep: "), lines)


if __name__ == "__main__":
    unittest.main()
