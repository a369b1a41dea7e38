"""Shared helpers of the end-to-end tests: a private Xvfb, a known desktop drawn through Xlib
(ctypes), screenshots of the root window, xdotool, and the real binary.

Run as a script (`python3 xsession.py victim X Y W H`) it is a bystander X client: a window
that reports every key and button press it receives on stdout.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_DIR = os.environ.get("BILDSVEP_BUILD_DIR") or os.path.join(HERE, "..", "..", "build")
BINARY = os.path.join(BUILD_DIR, "bildsvep")
WINDOW_TOOL = os.path.join(BUILD_DIR, "bildsvep-window")

# --- Xlib through ctypes -------------------------------------------------------------------

_xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
_xlib.XRootWindow.restype = ctypes.c_ulong
_xlib.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
_xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xlib.XGetImage.restype = ctypes.c_void_p
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XFree.argtypes = [ctypes.c_void_p]
_xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]


_xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


_xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
_xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


ZPIXMAP = 2
KEY_PRESS, BUTTON_PRESS, MAP_NOTIFY = 2, 4, 19
KEY_PRESS_MASK, BUTTON_PRESS_MASK, STRUCTURE_NOTIFY_MASK = 1 << 0, 1 << 2, 1 << 17


def rgb(r, g, b):
    return (r << 16) | (g << 8) | b


VICTIM_COLOUR = rgb(40, 200, 40)  # the bystander's window


class Image:
    """A screenshot: width*height pixels 0x00RRGGBB in an array('I')."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        return self.pixels[y * self.width + x0:y * self.width + x1]


class Connection:
    """One Xlib connection of the test: the known desktop lives as long as it does."""

    def __init__(self, display):
        self.dpy = _xlib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.screen = _xlib.XDefaultScreen(self.dpy)
        self.root = _xlib.XRootWindow(self.dpy, self.screen)
        self.width = _xlib.XDisplayWidth(self.dpy, self.screen)
        self.height = _xlib.XDisplayHeight(self.dpy, self.screen)

    def close(self):
        if self.dpy:
            _xlib.XCloseDisplay(self.dpy)
            self.dpy = None

    def set_root(self, colour):
        _xlib.XSetWindowBackground(self.dpy, self.root, colour)
        _xlib.XClearWindow(self.dpy, self.root)
        _xlib.XSync(self.dpy, 0)

    def window(self, x, y, w, h, colour, events=0):
        win = _xlib.XCreateSimpleWindow(self.dpy, self.root, x, y, w, h, 0, 0, colour)
        if events:
            _xlib.XSelectInput(self.dpy, win, events)
        _xlib.XMapRaised(self.dpy, win)
        _xlib.XSync(self.dpy, 0)
        return win

    def destroy_window(self, win):
        _xlib.XDestroyWindow(self.dpy, win)
        _xlib.XSync(self.dpy, 0)

    def raise_window(self, win):
        _xlib.XRaiseWindow(self.dpy, win)
        _xlib.XSync(self.dpy, 0)

    def focus(self, win):
        _xlib.XSetInputFocus(self.dpy, win, 1, 0)  # RevertToPointerRoot, CurrentTime
        _xlib.XSync(self.dpy, 0)

    def top_level_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        _xlib.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                         ctypes.byref(children), ctypes.byref(n))
        out = [children[i] for i in range(n.value)]
        if children:
            _xlib.XFree(children)
        return out  # bottom first

    def cursor_visible(self):
        """True when the pointer's current cursor has any pixel that is not transparent."""
        p = _xfixes.XFixesGetCursorImage(self.dpy)
        if not p:
            raise RuntimeError("XFixesGetCursorImage failed")
        c = p.contents
        visible = any((c.pixels[i] >> 24) & 255 for i in range(c.width * c.height))
        _xlib.XFree(p)
        return visible

    def screenshot(self, x=0, y=0, w=None, h=None):
        w = self.width if w is None else w
        h = self.height if h is None else h
        # Planes beyond the 24 colour bits come back zero.
        p = _xlib.XGetImage(self.dpy, self.root, x, y, w, h, 0x00FFFFFF, ZPIXMAP)
        if not p:
            raise RuntimeError("XGetImage failed")
        img = _XImage.from_address(p)
        try:
            if img.bits_per_pixel != 32 or img.byte_order != 0:
                raise RuntimeError("unexpected visual: %d bpp" % img.bits_per_pixel)
            raw = ctypes.string_at(img.data, img.bytes_per_line * h)
        finally:
            img.destroy_image(p)
        pixels = array("I")
        if img.bytes_per_line == w * 4:
            pixels.frombytes(raw)
        else:
            for row in range(h):
                pixels.frombytes(raw[row * img.bytes_per_line:row * img.bytes_per_line + w * 4])
        return Image(w, h, pixels)


def write_png(path, image):
    """Writes a screenshot as PNG (for looking at a failure)."""
    import struct
    import zlib
    raw = bytearray()
    for y in range(image.height):
        raw.append(0)
        for p in image.row(y):
            raw += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


# --- processes -----------------------------------------------------------------------------

def write_picture(path, width, height):
    """A 24-bit bitmap file of one light blue, for the tests' picture lists."""
    stride = (width * 3 + 3) // 4 * 4
    row = bytes([40, 160, 220] * width) + bytes(stride - width * 3)
    bits = row * height
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0,
                         0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(bits), 0, 0, 54) + header + bits)


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls predicate until it gives a true value, which it returns; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Session:
    """A private Xvfb on a display number it chose itself, and everything started on it.
    `server_args` go to Xvfb as well (such as "-extension", "MIT-SHM" for a server without
    shared memory)."""

    def __init__(self, width=640, height=480, dpi=96, depth=24, server_args=()):
        self.width, self.height = width, height
        self.tmp = tempfile.mkdtemp(prefix="bildsvep-e2e-")
        self.processes = []
        self.log = open(self.path("xvfb.log"), "w")
        read, write = os.pipe()
        # -displayfd: the server takes the first free number itself and tells us which.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx%d" % (width, height, depth),
             "-dpi", str(dpi), "-noreset", "-nolisten", "tcp"] + list(server_args),
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(write)
        number = b""
        end = time.monotonic() + 20
        with os.fdopen(read, "rb", buffering=0) as f:
            while not number.endswith(b"\n"):
                if time.monotonic() > end or self.xvfb.poll() is not None:
                    self.close()
                    raise RuntimeError("Xvfb did not start")
                chunk = f.read(16)
                if not chunk:
                    break
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.tmp,
                        XDG_CONFIG_HOME=self.path("config"), XDG_RUNTIME_DIR=self.path("run"),
                        SDL_AUDIODRIVER="dummy")
        os.makedirs(self.path("config"), mode=0o700)
        os.makedirs(self.path("run"), mode=0o700)
        self.x = Connection(self.display)

    def path(self, name):
        return os.path.join(self.tmp, name)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.kill()
            p.wait()
            for f in (p.stdin, p.stdout, p.stderr):
                if f:
                    f.close()
        if getattr(self, "x", None):
            self.x.close()
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, stdout=kw.pop("stdout", subprocess.PIPE),
                             stderr=kw.pop("stderr", subprocess.PIPE), **kw)
        self.processes.append(p)
        return p

    def saver(self, *args):
        return self.start([BINARY] + list(args or ["/s"]))

    def grid_shown(self):
        """True once the top row of the screen shows a tile's light bevel."""
        return any(p in _LIGHT for p in self.x.screenshot(0, 0, self.width, 1).pixels)

    def start_saver(self, timeout=10):
        """Starts `bildsvep /s` and waits for its tiles; returns the process and the seconds
        from start to the first frame of tiles."""
        start = time.monotonic()
        p = self.saver()

        def shown():
            if p.poll() is not None:
                raise AssertionError("the saver ended early with %d: %s"
                                     % (p.returncode, p.stderr.read().decode()))
            return self.grid_shown()
        wait_until(shown, timeout, "the saver's tiles", interval=0.005)
        return p, time.monotonic() - start

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=20)

    def pointer(self):
        out = subprocess.run(["xdotool", "getmouselocation"], env=self.env, check=True,
                             capture_output=True, text=True, timeout=20).stdout
        fields = dict(kv.split(":") for kv in out.split())
        return int(fields["x"]), int(fields["y"])

    def victim(self, x, y, w, h):
        """Starts a bystander client whose window would get the input if nothing grabbed it."""
        p = self.start([sys.executable, os.path.abspath(__file__), "victim", str(x), str(y),
                        str(w), str(h)])
        p.lines = Lines(p.stdout)
        line = p.lines.next(20) or ""
        if not line.startswith("ready "):
            raise RuntimeError("bystander did not start: " + line)
        return p, int(line.split()[1])


class Lines:
    """The lines a process writes, read without Python's buffering so that select tells the
    truth about what is waiting."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.buffer = b""

    def next(self, timeout=5):
        """The next line, or None when none comes within timeout seconds."""
        end = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode().strip()

    def take(self, count, timeout=5):
        out = []
        end = time.monotonic() + timeout
        while len(out) < count:
            line = self.next(max(0, end - time.monotonic()))
            if line is None:
                break
            out.append(line)
        return out


def exit_status(p, timeout):
    try:
        return p.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("the saver did not end within %.1f s" % timeout)


# --- the tile grid -------------------------------------------------------------------------

class Desktop:
    """A desktop of plain rectangles: a root colour and windows drawn over it in order."""

    def __init__(self, width, height, root, windows):
        self.width, self.height, self.root, self.windows = width, height, root, windows

    def draw(self, x):
        x.set_root(self.root)
        for (wx, wy, ww, wh, colour) in self.windows:
            x.window(wx, wy, ww, wh, colour)

    def pixels(self):
        out = array("I", [self.root]) * (self.width * self.height)
        for (wx, wy, ww, wh, colour) in self.windows:
            x0, x1 = max(0, wx), min(self.width, wx + ww)
            run = array("I", [colour]) * (x1 - x0)
            for y in range(max(0, wy), min(self.height, wy + wh)):
                out[y * self.width + x0:y * self.width + x1] = run
        return out


def standard_desktop(width, height):
    """A teal desktop with three windows, in colours whose bevels differ from themselves."""
    s = width / 640
    windows = [
        (int(40 * s), int(30 * s), int(300 * s), int(200 * s), rgb(200, 30, 30)),
        (int(260 * s), int(150 * s), int(330 * s), int(260 * s), rgb(250, 240, 200)),
        (int(100 * s), int(330 * s), int(180 * s), int(120 * s), rgb(230, 220, 40)),
    ]
    return Desktop(width, height, rgb(0, 128, 128), windows)


def _light(p):
    s = (p >> 16) + ((p >> 8) & 255) + (p & 255)
    return 0xFFFFFF if s >= 576 else 0xC0C0C0


def _dark(p):
    s = (p >> 16) + ((p >> 8) & 255) + (p & 255)
    return 0x000000 if s <= 384 else 0x808080


def bevelled(desktop, width, height, tw, th):
    """The capture with a raised bevel on every cell (the hole not yet cut)."""
    out = array("I", desktop)
    for y0 in range(0, height, th):
        for x0 in range(0, width, tw):
            for i in range(tw - 1):
                a, b = y0 * width + x0 + i, (y0 + th - 1) * width + x0 + i
                out[a] = _light(desktop[a])
                out[b] = _dark(desktop[b])
            for j in range(1, th - 1):
                a = (y0 + j) * width + x0
                out[a] = _light(desktop[a])
            for j in range(th):
                a = (y0 + j) * width + x0 + tw - 1
                out[a] = _dark(desktop[a])
    return out


def _cell(pixels, width, x0, y0, tw, th):
    return b"".join(pixels[(y0 + j) * width + x0:(y0 + j) * width + x0 + tw].tobytes()
                    for j in range(th))


def candidate_grids(width, height):
    """Every cell size the saver may choose for this screen: widths that divide it between
    width/20 and width/10, heights that divide it into at most 20 rows."""
    widths = [d for d in range(max(1, width // 20), width // 10 + 1) if width % d == 0]
    heights = [d for d in range(1, height + 1) if height % d == 0 and height // d <= 20]
    return [(tw, th) for tw in widths for th in heights]


_LIGHT = (0xFFFFFF, 0xC0C0C0)
_DARK = (0x000000, 0x808080)


def _edge_fits(pixel, n, step):
    """True when most cells along the top row (or left column) end where a cell of this size
    would: light bevel at its start and just before its end, dark at its end."""
    hits = sum(1 for k in range(0, n, step)
               if pixel(k) in _LIGHT and pixel(k + step - 2) in _LIGHT and pixel(k + step - 1) in _DARK)
    return hits * 2 > n // step


def _likely_grids(shot):
    # The smallest fitting size: multiples of the true size fit the edges too.
    grids = candidate_grids(shot.width, shot.height)
    widths = sorted({tw for tw, _ in grids if _edge_fits(lambda x: shot.at(x, 0), shot.width, tw)})
    heights = sorted({th for _, th in grids if th > 2 and
                      _edge_fits(lambda y: shot.at(0, y), shot.height, th)})
    return [(widths[0], heights[0])] if widths and heights else []


def check_grid(shot, desktop_pixels):
    """Checks that the screenshot is the desktop cut into bevelled tiles with one black cell.
    Tiles may have moved and one may be sliding, so each cell must show a tile of the grid
    whole (each tile once), or be black, except for at most two cells of a slide under way.
    Returns the cell size and a list of problems (empty when the picture is right)."""
    width, height = shot.width, shot.height
    best = None
    for tw, th in _likely_grids(shot):
        expected = bevelled(desktop_pixels, width, height, tw, th)
        tiles = {}  # a tile's pixels -> how many tiles look like that
        for y0 in range(0, height, th):
            for x0 in range(0, width, tw):
                cell = _cell(expected, width, x0, y0, tw, th)
                tiles[cell] = tiles.get(cell, 0) + 1
        black = bytes(tw * th * 4)
        holes, odd = [], []
        for y0 in range(0, height, th):
            for x0 in range(0, width, tw):
                cell = _cell(shot.pixels, width, x0, y0, tw, th)
                if cell == black:
                    holes.append((x0, y0))
                elif tiles.get(cell, 0) > 0:
                    tiles[cell] -= 1
                else:
                    odd.append((x0, y0))
        problems = []
        at_rest = len(holes) == 1 and not odd
        # A slide under way: the tile is partly in its cell and partly in the hole's.
        sliding = not holes and len(odd) == 2 and \
            abs(odd[0][0] - odd[1][0]) // tw + abs(odd[0][1] - odd[1][1]) // th == 1
        if not at_rest and not sliding:
            problems.append("%d black cells; %d of %d cells show no tile of the grid, e.g. %s"
                            % (len(holes), len(odd), (width // tw) * (height // th), odd[:4]))
        if not problems:
            return (tw, th), []
        if best is None or len(odd) < best[2]:
            best = ((tw, th), problems, len(odd))
    if best is None:
        return None, ["no cell size of this screen fits the screenshot"]
    return best[0], best[1]


# --- the bystander -------------------------------------------------------------------------

def _victim(x, y, w, h):
    display = os.environ["DISPLAY"]
    c = Connection(display)
    win = c.window(x, y, w, h, VICTIM_COLOUR,
                   KEY_PRESS_MASK | BUTTON_PRESS_MASK | STRUCTURE_NOTIFY_MASK)
    event = ctypes.create_string_buffer(192)
    fd = _xlib.XConnectionNumber(c.dpy)
    # Under a window manager the window shows (and can take the focus) a little later. A map
    # request made while the manager is still starting up can go unanswered: it is made again
    # after a second without an event.
    mapped = False
    while not mapped:
        if not _xlib.XPending(c.dpy) and not select.select([fd], [], [], 1.0)[0]:
            _xlib.XMapRaised(c.dpy, win)
            _xlib.XSync(c.dpy, 0)
            continue
        while _xlib.XPending(c.dpy) and not mapped:
            _xlib.XNextEvent(c.dpy, event)
            mapped = ctypes.c_int.from_buffer(event).value == MAP_NOTIFY
    c.focus(win)
    print("ready %d" % win, flush=True)
    names = {KEY_PRESS: "KeyPress", BUTTON_PRESS: "ButtonPress"}
    while True:
        while _xlib.XPending(c.dpy):
            _xlib.XNextEvent(c.dpy, event)
            kind = ctypes.c_int.from_buffer(event).value
            if kind in names:
                print(names[kind], flush=True)
        select.select([fd], [], [], 1.0)


if __name__ == "__main__" and len(sys.argv) == 6 and sys.argv[1] == "victim":
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
    _victim(*map(int, sys.argv[2:]))
