// The lock of run mode. Keyboard and pointer are grabbed on our own connection, on the root
// window: SDL lets go of grabs made on its connection at every change of focus, and a grab on
// the saver's own window would end whenever someone unmapped it. The grabbed input comes to
// us and is handed on to SDL as if the saver window had it. The window itself is
// override-redirect (no window manager moves, iconifies or hides it); whatever another client
// does to it (unmaps, moves, resizes, reparents, covers or destroys it) is undone at once.
// Events that another client sends (XSendEvent) are never taken as input, on either connection.
#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/backend/sdl/internal.h"

// Xlib's hook for turning the server's events into XEvents, from its internal header (which
// is not fit for C++).
extern "C" Bool (*XESetWireToEvent(Display*, int, Bool (*)(Display*, XEvent*, xEvent*)))(Display*,
                                                                                         XEvent*,
                                                                                         xEvent*);

namespace win::sdl {
namespace {

constexpr uint32_t kStartPatienceMs = 2000;  // how long another client may hold the input at start
constexpr uint32_t kRecheckMs = 500;         // the grabs are asserted again this often
// Input handed on per look at our connection: a flood then waits in the socket, not in memory.
constexpr size_t kForwardBatch = 512;

struct Lock {
  bool held = false;
  backend::SurfaceId surface = 0;
  Display* sdl = nullptr;  // SDL's connection, where the input is handed on
  Window window = 0;       // the saver's X window
  int rootWidth = 0, rootHeight = 0;
  bool keyboard = false, pointer = false;
  int pointerX = -1, pointerY = -1;  // root coordinates of the last move handed on
  bool restore = false;              // something was done to the window: look at it again
  uint32_t checkedAt = 0;
  std::vector<XEvent> batch;
};
Lock lock;

Atom wmProtocols = 0, sdlWakeup = 0;

// --- events other clients send ---
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent original[LASTEvent];

bool Unwanted(const XEvent& e) {
  // While the lock holds the keyboard is the saver's whatever the focus does. SDL is never
  // told that the focus went, so it goes on handing keys and text to the saver window (it
  // would otherwise drop them until it saw the focus come back).
  if (lock.held && e.type == FocusOut) return true;
  if (!e.xany.send_event) return false;
  switch (e.type) {
    case SelectionNotify:
    case SelectionRequest:
    case SelectionClear:
    case PropertyNotify: return false;  // the clipboard's answers come that way
    case ClientMessage:
      // SDL wakes its own wait so; the window manager speaks through WM_PROTOCOLS, but to a
      // window no manager manages no one has a reason to. Drag and drop comes this way too,
      // and is never wanted.
      if (e.xclient.message_type == sdlWakeup) return false;
      return lock.held || e.xclient.message_type != wmProtocols;
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
    case FocusIn:
    case FocusOut:
    case KeymapNotify: return true;
    default: return lock.held;
  }
}

// Runs as Xlib turns each event read from the server into an XEvent; false drops it.
Bool ConvertUnlessSent(Display* d, XEvent* event, xEvent* wire) {
  int type = reinterpret_cast<const unsigned char*>(wire)[0] & 0x7F;
  if (type >= LASTEvent || !original[type] || !original[type](d, event, wire)) return False;
  return Unwanted(*event) ? False : True;
}

[[noreturn]] void GiveUp(const char* why) {
  std::fprintf(stderr, "bildsvep: %s\n", why);
  std::fflush(stderr);
  _exit(1);
}

// Grabs on the root window: always viewable, so nothing done to the saver's window ends them.
// True when both are held.
bool Grab() {
  Display* g = state.x;
  Window root = DefaultRootWindow(g);
  lock.keyboard =
      XGrabKeyboard(g, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  lock.pointer =
      XGrabPointer(g, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  return lock.keyboard && lock.pointer;
}

void MeasureRoot() {
  XWindowAttributes a;
  if (XGetWindowAttributes(state.x, DefaultRootWindow(state.x), &a))
    lock.rootWidth = a.width, lock.rootHeight = a.height;
}

void Watch(Window w) {
  lock.window = w;
  XSelectInput(state.x, w, StructureNotifyMask | VisibilityChangeMask);
}

Window XWindow(backend::SurfaceId id, Display** display) {
  SurfaceState* s = FindSurface(id);
  if (!s) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  if (display) *display = info.info.x11.display;
  return info.info.x11.window;
}

// Whether the window is the topmost child of the root.
bool OnTop(Display* g, Window w) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(g, DefaultRootWindow(g), &root, &parent, &children, &n)) return true;
  bool top = n > 0 && children[n - 1] == w;
  if (children) XFree(children);
  return top;
}

// Puts the window back: a child of the root, mapped, on top, over the whole screen.
void Restore() {
  lock.restore = false;
  Display* g = state.x;
  Window root = DefaultRootWindow(g);
  XWindowAttributes a;
  bool exists = WithoutXErrors(g, [&] { return XGetWindowAttributes(g, lock.window, &a) != 0; });
  if (!exists) {
    if (!RemakeSurfaceWindow(lock.surface)) GiveUp("the saver's window was destroyed");
    Watch(XWindow(lock.surface, nullptr));
    BlackenWindow(lock.surface);
    AskRepaint(lock.surface);
    Restore();
    return;
  }
  WithoutXErrors(g, [&] {
    Window r, parent = root, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(g, lock.window, &r, &parent, &children, &n) && children) XFree(children);
    if (parent != root) XReparentWindow(g, lock.window, root, 0, 0);
    if (a.x != 0 || a.y != 0 || a.width != lock.rootWidth || a.height != lock.rootHeight ||
        parent != root)
      XMoveResizeWindow(g, lock.window, 0, 0, lock.rootWidth, lock.rootHeight);
    if (a.map_state == IsUnmapped || parent != root)
      XMapRaised(g, lock.window);
    else if (!OnTop(g, lock.window))
      XRaiseWindow(g, lock.window);
    return true;
  });
  Grab();
  lock.checkedAt = Ticks();
}

// Input reported on the root (the grab's window) as the saver window would have it.
void Retarget(XEvent* e, int wx, int wy) {
  e->xany.display = lock.sdl;
  e->xany.window = lock.window;
  switch (e->type) {
    case KeyPress:
    case KeyRelease:
      e->xkey.subwindow = 0;
      e->xkey.x = e->xkey.x_root - wx, e->xkey.y = e->xkey.y_root - wy;
      break;
    case ButtonPress:
    case ButtonRelease:
      e->xbutton.subwindow = 0;
      e->xbutton.x = e->xbutton.x_root - wx, e->xbutton.y = e->xbutton.y_root - wy;
      break;
    case MotionNotify:
      e->xmotion.subwindow = 0;
      e->xmotion.x = e->xmotion.x_root - wx, e->xmotion.y = e->xmotion.y_root - wy;
      break;
    default: break;
  }
}

void Take(const XEvent& e) {
  Window root = DefaultRootWindow(state.x);
  switch (e.type) {
    case KeyPress:
    case KeyRelease: lock.batch.push_back(e); break;
    case ButtonPress:
    case ButtonRelease:
      // SDL places a click where it last saw the pointer, which may not have moved since the
      // grab began: a move there goes first.
      if (e.xbutton.x_root != lock.pointerX || e.xbutton.y_root != lock.pointerY) {
        XEvent m{};
        m.xmotion.type = MotionNotify;
        m.xmotion.serial = e.xbutton.serial;
        m.xmotion.root = e.xbutton.root;
        m.xmotion.time = e.xbutton.time;
        m.xmotion.x_root = e.xbutton.x_root, m.xmotion.y_root = e.xbutton.y_root;
        m.xmotion.state = e.xbutton.state;
        m.xmotion.same_screen = e.xbutton.same_screen;
        Take(m);
      }
      lock.batch.push_back(e);
      break;
    case MotionNotify:
      lock.pointerX = e.xmotion.x_root, lock.pointerY = e.xmotion.y_root;
      // Only where the pointer is now can matter: a run of moves is one move.
      if (!lock.batch.empty() && lock.batch.back().type == MotionNotify &&
          lock.batch.back().xmotion.state == e.xmotion.state)
        lock.batch.back() = e;
      else
        lock.batch.push_back(e);
      break;
    case ConfigureNotify:
      if (e.xconfigure.window == root) {
        // The screen changed size (RandR): cover the new one.
        lock.rootWidth = e.xconfigure.width, lock.rootHeight = e.xconfigure.height;
        lock.restore = true;
      } else if (e.xconfigure.window == lock.window) {
        lock.restore = true;  // moved, resized or restacked: Restore sees which
      }
      break;
    case UnmapNotify:
    case ReparentNotify:
    case DestroyNotify: lock.restore = true; break;
    case VisibilityNotify:
      if (e.xvisibility.state != VisibilityUnobscured) lock.restore = true;
      break;
    default: break;
  }
}

// Hands the batch to SDL, in order (a put-back event goes to the front of its queue).
void Forward() {
  if (lock.batch.empty()) return;
  int wx = 0, wy = 0;
  if (SurfaceState* s = FindSurface(lock.surface)) SDL_GetWindowPosition(s->window, &wx, &wy);
  for (auto it = lock.batch.rbegin(); it != lock.batch.rend(); ++it) {
    Retarget(&*it, wx, wy);
    XPutBackEvent(lock.sdl, &*it);
  }
  lock.batch.clear();
}

}  // namespace

void FilterSentEvents(_XDisplay* sdlDisplay) {
  wmProtocols = XInternAtom(sdlDisplay, "WM_PROTOCOLS", False);
  sdlWakeup = XInternAtom(sdlDisplay, "_SDL_WAKEUP", False);
  for (int type = KeyPress; type < LASTEvent; ++type)
    original[type] = XESetWireToEvent(sdlDisplay, type, ConvertUnlessSent);
}

void HoldInput(backend::SurfaceId id) {
  if (lock.held || !state.x) return;
  Display* sdl = nullptr;
  Window w = XWindow(id, &sdl);
  if (!w) GiveUp("cannot lock the screen: the saver has no window");
  // A lock without the keyboard and the pointer would be a lie: whoever started us may try
  // again later.
  uint32_t start = Ticks();
  while (!Grab()) {
    if (static_cast<int32_t>(Ticks() - start) >= static_cast<int32_t>(kStartPatienceMs))
      GiveUp(lock.keyboard ? "cannot lock the screen: another program holds the pointer"
                           : "cannot lock the screen: another program holds the keyboard");
    usleep(20000);
  }
  lock.held = true;
  lock.surface = id;
  lock.sdl = sdl;
  MeasureRoot();
  XSelectInput(state.x, DefaultRootWindow(state.x), StructureNotifyMask);
  Watch(w);
  lock.checkedAt = Ticks();
  XFlush(state.x);
}

void LockShown() {
  if (!lock.held) return;
  // The pointer enters the window as it maps, but the crossing is reported to the grab, not to
  // SDL: where the pointer is then is handed on as a move, as SDL would have made it.
  Window root, child;
  int x, y, wx, wy;
  unsigned int mask;
  if (!XQueryPointer(state.x, DefaultRootWindow(state.x), &root, &child, &x, &y, &wx, &wy, &mask))
    return;
  XEvent m{};
  m.xmotion.type = MotionNotify;
  m.xmotion.root = root;
  m.xmotion.time = CurrentTime;
  m.xmotion.x_root = x, m.xmotion.y_root = y;
  m.xmotion.state = mask;
  m.xmotion.same_screen = True;
  Take(m);
  Forward();
}

void ReleaseInput() {
  if (!lock.held) return;
  Display* g = state.x;
  XUngrabKeyboard(g, CurrentTime);
  XUngrabPointer(g, CurrentTime);
  XSelectInput(g, DefaultRootWindow(g), NoEventMask);
  WithoutXErrors(g, [&] { return XSelectInput(g, lock.window, NoEventMask) != 0; });
  XSync(g, True);  // the events still waiting are of a lock that is over
  lock = Lock{};
}

bool PumpLock() {
  if (!lock.held) return false;
  Display* g = state.x;
  // More input is handed on only once SDL has taken what it has: what waits meanwhile stays in
  // the socket, and SDL's queue stays short.
  if (XEventsQueued(lock.sdl, QueuedAlready) > 0) return false;
  // A key's release ends the batch: SDL looks through its whole queue for a press that would
  // make it a repeat, which over a long queue costs the square of its length.
  size_t read = 0;
  bool released = false;
  while (!released && read < 16 * kForwardBatch && lock.batch.size() < kForwardBatch &&
         XPending(g)) {
    XEvent e;
    XNextEvent(g, &e);
    ++read;
    if (e.xany.send_event) continue;
    Take(e);
    released = e.type == KeyRelease;
  }
  bool handed = !lock.batch.empty();
  Forward();
  if (lock.restore || static_cast<int32_t>(Ticks() - lock.checkedAt) >= int32_t{kRecheckMs})
    Restore();
  XFlush(g);
  return handed;
}

bool LockPending() {
  return lock.held && XEventsQueued(state.x, QueuedAlready) > 0;
}

bool LockIdle() {
  if (!lock.held || lock.restore || !lock.batch.empty() ||
      static_cast<int32_t>(Ticks() - lock.checkedAt) >= int32_t{kRecheckMs})
    return false;
  // A flush reads the socket as well: only a connection with requests of late is flushed.
  static unsigned long oursSent = 0, sdlSent = 0;
  auto flush = [](Display* d, unsigned long* sent) {
    if (NextRequest(d) == *sent) return;
    XFlush(d);
    *sent = NextRequest(d);
  };
  flush(state.x, &oursSent);
  flush(lock.sdl, &sdlSent);
  return XEventsQueued(state.x, QueuedAlready) == 0 && XEventsQueued(lock.sdl, QueuedAlready) == 0;
}

bool LockConnections(int* ours, int* sdls) {
  if (!lock.held) return false;
  *ours = ConnectionNumber(state.x);
  *sdls = ConnectionNumber(lock.sdl);
  return true;
}

void BlackenWindow(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s) return;
  if (BlackenShared(id)) return;
  SDL_Surface* fb = SDL_GetWindowSurface(s->window);
  if (!fb) return;
  SDL_FillRect(fb, nullptr, 0);
  SDL_UpdateWindowSurface(s->window);
}

backend::SurfaceId LockedSurface() {
  return lock.held ? lock.surface : 0;
}

}  // namespace win::sdl
