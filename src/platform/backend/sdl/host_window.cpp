// Playing inside a window that another program owns: a screen-saver daemon's saver window, its
// preview pane, or the root window. The saver's one surface is that window, drawn with Xlib on
// our own connection; nothing is mapped, raised, grabbed or read from the keyboard or pointer,
// and only the window's structure events are selected, by us (an input selection on someone
// else's window could be refused, and the daemon reads the input itself). The program ends on
// SIGTERM or SIGINT, and when the window goes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/sdl/host_window.h"
#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

// --- module state ---
struct Host {
  bool wanted = false;
  unsigned long asked = 0;  // 0: the root window, or the virtual root a daemon set
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  int width = 0, height = 0;
  backend::SurfaceId surface = 0;
  bool gone = false;  // the window was destroyed
  bool ended = false;  // the end has been reported, once
};
Host host;
volatile sig_atomic_t endAsked = 0;
bool trapped = false;

void AskEnd(int) { endAsked = 1; }

bool quiet = false;

// The one handler while playing in a host window: errors of a request made Quietly are noted;
// the window gone under a request is its end, not an error; anything else is said and survived
// (Xlib's own handler would end the process).
int NoteHostError(Display* d, XErrorEvent* e) {
  if (quiet) {
    trapped = true;
  } else if (e->resourceid == host.window) {
    host.gone = true;
  } else {
    char text[128] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "bildsvep: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text,
                 e->request_code, e->minor_code, e->resourceid);
  }
  return 0;
}

// Runs `call` with X errors noted rather than reported; false when one came.
template <class F>
bool Quietly(F call) {
  XSync(state.x, False);
  trapped = false;
  quiet = true;
  bool ok = call();
  XSync(state.x, False);
  quiet = false;
  return ok && !trapped;
}

// The window a daemon made to stand for the root (it carries __SWM_VROOT), else the root.
Window VirtualRoot() {
  Window root = DefaultRootWindow(state.x);
  Atom vroot = XInternAtom(state.x, "__SWM_VROOT", False);
  Window rootReturn, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = root;
  if (!XQueryTree(state.x, root, &rootReturn, &parent, &children, &count)) return root;
  for (unsigned int i = 0; i < count && found == root; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool read = Quietly([&] {
      return XGetWindowProperty(state.x, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                                &format, &items, &after, &data) == Success;
    });
    if (read && type == XA_WINDOW && format == 32 && items == 1 && data)
      found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

bool PlainTrueColor(const Visual* v, int depth) {
  return v && v->c_class == TrueColor && (depth == 24 || depth == 32) && v->red_mask == 0xFF0000 &&
         v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// Copies the image's pixels into a width x height buffer at (x, y).
void CopyImage(XImage* img, uint32_t* pixels, int width, int x, int y) {
  // An image of a pixmap has no visual, so no masks: its pixels are the screen's.
  if (!img->red_mask && !img->green_mask && !img->blue_mask) {
    img->red_mask = host.visual->red_mask;
    img->green_mask = host.visual->green_mask;
    img->blue_mask = host.visual->blue_mask;
  }
  bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 &&
                img->green_mask == 0xFF00 && img->blue_mask == 0xFF &&
                img->byte_order == LSBFirst;
  int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
  for (int row = 0; row < img->height; ++row) {
    uint32_t* out = pixels + static_cast<size_t>(y + row) * width + x;
    if (direct) {
      const uint32_t* in =
          reinterpret_cast<const uint32_t*>(img->data + static_cast<size_t>(row) * img->bytes_per_line);
      for (int col = 0; col < img->width; ++col) out[col] = in[col] & 0xFFFFFF;
      continue;
    }
    for (int col = 0; col < img->width; ++col) {
      unsigned long p = XGetPixel(img, col, row);
      out[col] = ((((p & img->red_mask) >> rs) & 0xFF) << 16) |
                 ((((p & img->green_mask) >> gs) & 0xFF) << 8) | (((p & img->blue_mask) >> bs) & 0xFF);
    }
  }
}

// The desktop as the daemon saved it before it blanked: a pixmap of the whole screen in the
// window's _SCREENSAVER_SCREENSHOT property. The part under the window is taken.
bool FromDaemonScreenshot(uint32_t* pixels, int width, int height) {
  Atom name = XInternAtom(state.x, "_SCREENSAVER_SCREENSHOT", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool read = Quietly([&] {
    return XGetWindowProperty(state.x, host.window, name, 0, 1, False, XA_PIXMAP, &type, &format,
                              &items, &after, &data) == Success;
  });
  Pixmap shot = 0;
  if (read && type == XA_PIXMAP && format == 32 && items == 1 && data)
    shot = *reinterpret_cast<Pixmap*>(data);
  if (data) XFree(data);
  if (!shot) return false;
  Window root, child;
  int px, py, ox = 0, oy = 0;
  unsigned int pw = 0, ph = 0, border, depth;
  bool ok = Quietly([&] {
    return XGetGeometry(state.x, shot, &root, &px, &py, &pw, &ph, &border, &depth) &&
           XTranslateCoordinates(state.x, host.window, root, 0, 0, &ox, &oy, &child);
  });
  if (!ok) return false;
  // The window's rectangle on the screen, clipped to the pixmap.
  int x0 = std::max(0, ox), y0 = std::max(0, oy);
  int x1 = std::min<int>(static_cast<int>(pw), ox + width);
  int y1 = std::min<int>(static_cast<int>(ph), oy + height);
  if (x1 <= x0 || y1 <= y0) return false;
  XImage* img = nullptr;
  ok = Quietly([&] {
    img = XGetImage(state.x, shot, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    return img != nullptr;
  });
  if (!ok || !img) {
    if (img) XDestroyImage(img);
    return false;
  }
  std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0u);
  CopyImage(img, pixels, width, x0 - ox, y0 - oy);
  XDestroyImage(img);
  return true;
}

// What the window itself shows.
bool FromWindow(uint32_t* pixels, int width, int height) {
  XImage* img = nullptr;
  bool ok = Quietly([&] {
    img = XGetImage(state.x, host.window, 0, 0, width, height, AllPlanes, ZPixmap);
    return img != nullptr;
  });
  if (!ok || !img) {
    if (img) XDestroyImage(img);
    return false;
  }
  CopyImage(img, pixels, width, 0, 0);
  XDestroyImage(img);
  return true;
}

// The window's own events: only its destruction matters.
void ReadHostEvents() {
  while (!host.gone && XPending(state.x)) {
    XEvent e;
    XNextEvent(state.x, &e);
    if (e.type == DestroyNotify && e.xdestroywindow.window == host.window) host.gone = true;
  }
}

}  // namespace

void UseHostWindow(unsigned long window) {
  host.wanted = true;
  host.asked = window;
}

bool Hosted() { return host.wanted; }

bool OpenHostWindow(std::string* reason) {
  XSetErrorHandler(NoteHostError);
  host.window = host.asked ? host.asked : VirtualRoot();
  XWindowAttributes a;
  if (!Quietly([&] { return XGetWindowAttributes(state.x, host.window, &a) != 0; })) {
    char text[64];
    snprintf(text, sizeof text, "no window 0x%lx on this display", host.window);
    *reason = text;
    return false;
  }
  if (!PlainTrueColor(a.visual, a.depth)) {
    *reason = "the window's visual cannot be drawn (it must be 24-bit true colour)";
    return false;
  }
  host.visual = a.visual;
  host.depth = a.depth;
  host.width = std::max(1, a.width);
  host.height = std::max(1, a.height);
  // Structure events only; the daemon keeps every input selection on its window.
  Quietly([&] {
    XSelectInput(state.x, host.window, StructureNotifyMask);
    return true;
  });
  host.gc = XCreateGC(state.x, host.window, 0, nullptr);
  struct sigaction action {};
  action.sa_handler = AskEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  return true;
}

void CloseHostWindow() {
  if (host.gc) XFreeGC(state.x, host.gc);
  host.gc = nullptr;
  host.surface = 0;
}

void HostScreenSize(int* width, int* height) {
  *width = host.width;
  *height = host.height;
}

bool HostCaptureDesktop(uint32_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  return FromDaemonScreenshot(pixels, width, height) || FromWindow(pixels, width, height);
}

backend::SurfaceId HostCreateSurface(int x, int y, int width, int height, uint32_t flags,
                                     const char* title) {
  // The saver's window is the host window; anything else would be a window of our own, which
  // a program inside a daemon's window never shows.
  if (!(flags & backend::SurfaceGrab) || host.surface) return 0;
  (void)x, (void)y, (void)width, (void)height, (void)title;
  host.surface = state.nextSurface++;
  return host.surface;
}

void HostDestroySurface(backend::SurfaceId id) {
  if (id == host.surface) host.surface = 0;
}

void HostPresentSurface(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                        int height, const backend::PresentRect* rects, int count) {
  if (id != host.surface || !pixels || host.gone) return;
  XImage* img = XCreateImage(state.x, host.visual, host.depth, ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), width, height,
                             32, stride * 4);
  if (!img) return;
  img->byte_order = LSBFirst;
  for (int k = 0; k < count; ++k) {
    int x0 = std::max(0, rects[k].x), y0 = std::max(0, rects[k].y);
    int x1 = std::min({width, host.width, rects[k].x + rects[k].w});
    int y1 = std::min({height, host.height, rects[k].y + rects[k].h});
    if (x1 > x0 && y1 > y0) XPutImage(state.x, host.window, host.gc, img, x0, y0, x0, y0, x1 - x0, y1 - y0);
  }
  img->data = nullptr;  // the layer's pixels
  XDestroyImage(img);
  XFlush(state.x);
}

bool HostPollEvent(backend::Event* event) {
  ReadHostEvents();
  if ((!endAsked && !host.gone) || host.ended) return false;
  host.ended = true;
  *event = backend::Event{};
  event->type = backend::EventType::Quit;
  return true;
}

void HostWaitEvent(bool hasDeadline, uint32_t deadline) {
  // Signals and the window's end are looked at every tenth of a second at the latest.
  constexpr uint32_t kLook = 100;
  uint32_t until = Ticks() + kLook;
  if (hasDeadline && static_cast<int32_t>(deadline - until) < 0) until = deadline;
  for (;;) {
    ReadHostEvents();
    int32_t left = static_cast<int32_t>(until - Ticks());
    if (endAsked || host.gone || host.ended || left <= 0) return;
    pollfd fd{ConnectionNumber(state.x), POLLIN, 0};
    poll(&fd, 1, left);  // a signal cuts it short
  }
}

}  // namespace win::sdl
