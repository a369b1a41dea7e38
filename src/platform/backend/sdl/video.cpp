// The X display and the SDL windows: start-up, screen facts, one borderless window per surface,
// the input grab and the cursor.
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/backend/sdl/host_window.h"
#include "platform/backend/sdl/internal.h"

namespace win::sdl {

State state;

SurfaceState* FindSurface(backend::SurfaceId id) {
  auto it = state.surfaces.find(id);
  return it == state.surfaces.end() ? nullptr : &it->second;
}

backend::SurfaceId SurfaceOfWindow(uint32_t sdlWindowId) {
  for (auto& [id, s] : state.surfaces)
    if (SDL_GetWindowID(s.window) == sdlWindowId) return id;
  return 0;
}

namespace {

// A display that reports no size, or one no screen has (a few millimetres for a thousand
// pixels), is taken at the usual 96: fonts made from such a figure would be thousands of pixels
// high.
int Dpi(int pixels, int millimetres) {
  if (pixels <= 0 || millimetres <= 0) return 96;
  const double dpi = pixels * 25.4 / millimetres;
  return dpi < backend::kLowestDpi || dpi > backend::kHighestDpi
             ? 96
             : static_cast<int>(std::lround(dpi));
}

// The union of all displays: without a window manager full-screen mode would not resize the
// window, so the saver is simply made this big.
void MeasureScreen() {
  int n = SDL_GetNumVideoDisplays();
  bool any = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
    if (!any) {
      x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
      any = true;
    } else {
      x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
      x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
    }
  }
  int screen = DefaultScreen(state.x);
  if (!any) {
    x0 = 0, y0 = 0, x1 = DisplayWidth(state.x, screen), y1 = DisplayHeight(state.x, screen);
  }
  state.screenX = x0, state.screenY = y0;
  state.screenWidth = x1 - x0, state.screenHeight = y1 - y0;
  state.dpiX = Dpi(DisplayWidth(state.x, screen), DisplayWidthMM(state.x, screen));
  state.dpiY = Dpi(DisplayHeight(state.x, screen), DisplayHeightMM(state.x, screen));
}

Window XWindowOf(SDL_Window* window, Display** display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  *display = info.info.x11.display;
  return info.info.x11.window;
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// Gives the window the keyboard focus. When it goes, the focus returns to the window under the
// pointer, as X has it without a window manager (SDL's own request would leave it nowhere, and
// the keys with it). A window that is not viewable (iconified by a window manager) is left be.
void TakeFocus(SDL_Window* window) {
  // Asking again for a focus the window has would only echo back.
  if (SDL_GetKeyboardFocus() == window) return;
  Display* display = nullptr;
  Window w = XWindowOf(window, &display);
  XWindowAttributes a;
  if (!w || !XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return;
  // It may stop being viewable before the server sees the request: that error is harmless.
  XSync(display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreError);
  XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XSetErrorHandler(previous);
  state.focusAsked = SDL_GetWindowID(window);
  state.focusAskedAt = Ticks();
}

// Without a window manager SDL gives every window it shows the keyboard focus. A popup without
// a caption never takes it: the focus goes back to the window that had it, and the focus events
// on the way there are not passed on.
void HandFocusBack(SDL_Window* shown, SDL_Window* focused) {
  if (!focused || focused == shown) return;
  Display* display = nullptr;
  Window popup = XWindowOf(shown, &display);
  Window back = XWindowOf(focused, &display);
  if (!popup || !back) return;
  Window now;
  int revert;
  XGetInputFocus(display, &now, &revert);
  if (now != popup) return;
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreError);
  XSetInputFocus(display, back, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XSetErrorHandler(previous);
  state.focusAsked = SDL_GetWindowID(focused);
  state.focusAskedAt = Ticks();
}

bool AnySurfaceVisible() {
  for (auto& [id, s] : state.surfaces)
    if (s.visible) return true;
  return false;
}

void ApplyWaitCursor() {
  bool on = state.waitWanted;
  if (on && !state.waitCursor) state.waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  SDL_SetCursor(on && state.waitCursor ? state.waitCursor : SDL_GetDefaultCursor());
}

// Whether SDL can draw into windows on this display: it cannot on a colour-map visual (depth 8)
// nor with 10 bits a channel (depth 30), and a saver that showed nothing would still hold the
// keyboard, with its password dialog unseen.
// A caption drag places a window many times before the first of its move events comes back.
void NotePlaced(SurfaceState& s, int x, int y) {
  s.placed.emplace_back(x, y);
  if (s.placed.size() > 32) s.placed.pop_front();
}

// The probe also gives SDL's connection, where events other clients send are filtered out.
bool WindowsCanBeDrawn(int screen, std::string* reason) {
  const Visual* visual = DefaultVisual(state.x, screen);
  bool ok = visual && visual->c_class == TrueColor;
  if (ok) {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    ok = probe && SDL_GetWindowSurface(probe);
    Display* display = nullptr;
    if (ok && XWindowOf(probe, &display)) FilterSentEvents(display);
    if (probe) SDL_DestroyWindow(probe);
  }
  if (!ok)
    *reason =
        "display depth " + std::to_string(DefaultDepth(state.x, screen)) + " is not supported";
  return ok;
}

}  // namespace

bool OpenVideo(std::string* reason) {
  const char* name = std::getenv("DISPLAY");
  // Without a session bus SDL's input-method support would have D-Bus launch one for this
  // display, a process for nothing that also costs the start tens of milliseconds.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  if (!name || !*name) {
    *reason = "DISPLAY is not set";
    return false;
  }
  state.x = XOpenDisplay(nullptr);
  if (!state.x) {
    *reason = std::string("cannot open display \"") + name + "\"";
    return false;
  }
  // Nothing of ours is on the screen yet: the desktop can be taken while SDL starts. The
  // buffers a screenful needs (the desktop, the saver's window and two bitmaps of its engine)
  // are mapped meanwhile.
  int screen = DefaultScreen(state.x);
  ReserveLargeBlocks(
      static_cast<size_t>(DisplayWidth(state.x, screen)) * DisplayHeight(state.x, screen) * 4, 4);
  if (!Hosted()) StartCapture();  // a host window's desktop comes from the window
  // Without the x11 driver forced SDL would fall back silently to an off-screen one.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A window surface backed by OpenGL costs far more CPU than plain shared-memory images.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing is the window manager's decision (the saver refuses it), never SDL's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click on a window without the focus is a click like any other; the layer activates.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!initialised) *reason = SDL_GetError();
  if (!initialised || !WindowsCanBeDrawn(screen, reason)) {
    if (initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    FinishCapture();
    XCloseDisplay(state.x);
    state.x = nullptr;
    return false;
  }
  MeasureScreen();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // No window of ours takes part in drag and drop.
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_DISABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_DISABLE);
  return true;
}

void CloseVideo() {
  FinishCapture();
  for (auto& [id, s] : state.surfaces) {
    ForgetShared(id);
    SDL_DestroyWindow(s.window);
  }
  state.surfaces.clear();
  if (state.waitCursor) SDL_FreeCursor(state.waitCursor);
  state.waitCursor = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  if (state.x) XCloseDisplay(state.x);
  state.x = nullptr;
  AwaitBackground();
}

void ScreenSize(int* width, int* height) {
  *width = state.screenWidth;
  *height = state.screenHeight;
}

void ScreenDpi(int* dpiX, int* dpiY) {
  *dpiX = state.dpiX;
  *dpiY = state.dpiY;
}

namespace {

// The layer draws every frame and caption itself. The saver's window is override-redirect, as
// popups are: no window manager may move, iconify or hide it, or put it on another desktop.
Uint32 SdlFlags(uint32_t flags) {
  Uint32 sdlFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (flags & backend::SurfaceTopmost) sdlFlags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (flags & (backend::SurfaceGrab | backend::SurfacePopup))
    sdlFlags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
  return sdlFlags;
}

SDL_Window* MakeWindow(int x, int y, int width, int height, uint32_t flags, const char* title) {
  SDL_Window* window = SDL_CreateWindow(title ? title : "", x, y, std::max(1, width),
                                        std::max(1, height), SdlFlags(flags));
  if (!window) return nullptr;
  // No background: until the first present the screen keeps what was there (the saver would
  // otherwise flash black before its tiles).
  Display* display = nullptr;
  if (Window w = XWindowOf(window, &display)) XSetWindowBackgroundPixmap(display, w, None);
  // A popup without a caption is shown from the layer's pixels and needs no framebuffer.
  // Nor does the saver's, when it is shown from an image of its own.
  if (flags & backend::SurfaceGrab ? !SharedLikely() : !(flags & backend::SurfacePopup))
    PrepareFramebuffer(window);
  return window;
}

}  // namespace

backend::SurfaceId CreateSurface(int x, int y, int width, int height, uint32_t flags,
                                 const char* title) {
  SDL_Window* window =
      MakeWindow(x + state.screenX, y + state.screenY, width, height, flags, title);
  if (!window) return 0;
  backend::SurfaceId id = state.nextSurface++;
  SurfaceState& s = state.surfaces[id];
  s.window = window;
  s.flags = flags;
  NotePlaced(s, x + state.screenX, y + state.screenY);
  return id;
}

bool RemakeSurfaceWindow(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s) return false;
  int x = 0, y = 0, w = 1, h = 1;
  SDL_GetWindowPosition(s->window, &x, &y);
  SDL_GetWindowSize(s->window, &w, &h);
  SDL_Window* fresh = MakeWindow(x, y, w, h, s->flags, SDL_GetWindowTitle(s->window));
  if (!fresh) return false;
  SDL_Window* old = s->window;
  Display* display = nullptr;
  XWindowOf(old, &display);
  ForgetPopup(id);
  ForgetShared(id);
  s->window = fresh;
  s->presented = false;
  s->placed.clear();
  // What SDL still asks of the window that is gone fails, and is of no interest.
  if (display)
    WithoutXErrors(display, [old] {
      SDL_DestroyWindow(old);
      return true;
    });
  else
    SDL_DestroyWindow(old);
  if (s->visible) {
    SDL_ShowWindow(fresh);
    TakeFocus(fresh);
  }
  return true;
}

void DestroySurface(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s) return;
  if (state.grabbed == id) GrabInput(0);
  if (s->flags & backend::SurfaceGrab) SDL_EnableScreenSaver();
  ForgetPopup(id);
  ForgetShared(id);
  SDL_DestroyWindow(s->window);
  state.surfaces.erase(id);
}

void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height) {
  SurfaceState* s = FindSurface(id);
  if (!s) return;
  SDL_SetWindowPosition(s->window, x + state.screenX, y + state.screenY);
  NotePlaced(*s, x + state.screenX, y + state.screenY);
  int w, h;
  SDL_GetWindowSize(s->window, &w, &h);
  if (w != width || h != height)
    SDL_SetWindowSize(s->window, std::max(1, width), std::max(1, height));
}

void ShowSurface(backend::SurfaceId id, bool visible) {
  SurfaceState* s = FindSurface(id);
  if (!s || s->visible == visible) return;
  s->visible = visible;
  if (!visible) {
    if (state.grabbed == id) GrabInput(0);
    SDL_HideWindow(s->window);
    return;
  }
  // The input is held before anything shows: a saver that cannot have it never covers the
  // screen.
  if (s->flags & backend::SurfaceGrab) GrabInput(id);
  SDL_Window* focused = SDL_GetKeyboardFocus();
  SDL_ShowWindow(s->window);
  if ((s->flags & backend::SurfacePopup) && !(s->flags & backend::SurfaceGrab))
    HandFocusBack(s->window, focused);
  if (state.waitWanted && !state.waitCursor) ApplyWaitCursor();
  if (s->flags & backend::SurfaceGrab) {
    // The X server's own blanking (its idle timer, which may be what started the saver) would
    // cover the saver; it is held off while the saver shows and given back when it goes.
    SDL_DisableScreenSaver();
    TakeFocus(s->window);
    LockShown();
  }
}

void RaiseSurface(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s || !s->visible) return;
  SDL_RaiseWindow(s->window);
  // Without a window manager nobody else moves the keyboard focus: a closed window would leave
  // it nowhere and the keys would be lost. Popups without a caption never take it.
  if (!(s->flags & backend::SurfacePopup) || (s->flags & backend::SurfaceGrab))
    TakeFocus(s->window);
}

void LowerSurface(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  if (!s) return;
  // SDL has no call for it.
  Display* display = nullptr;
  if (Window w = XWindowOf(s->window, &display)) {
    XLowerWindow(display, w);
    XFlush(display);
  }
}

bool FocusEventCounts(uint32_t sdlWindowId, bool gained) {
  // A request that never arrives (the window went meanwhile) must not mute focus for good.
  if (state.focusAsked && static_cast<int32_t>(Ticks() - state.focusAskedAt) > 500)
    state.focusAsked = 0;
  if (!state.focusAsked) return true;
  if (gained && sdlWindowId == state.focusAsked) {
    state.focusAsked = 0;
    return true;
  }
  return false;
}

void GrabInput(backend::SurfaceId id) {
  if (state.grabbed && state.grabbed != id) ReleaseInput();
  state.grabbed = 0;
  state.pointerKnown = false;
  SurfaceState* s = FindSurface(id);
  if (!s) return;
  state.grabbed = id;
  HoldInput(id);
}

// Asked of the X server on our own connection: SDL's global mouse state is a cache that misses
// pointer moves SDL gets no event for (XTest's absolute moves among them), and a read right
// after a warp must see where the server put the pointer. While the grab holds, the last move
// event already tells, which spares the saver a round trip on every timer tick.
void GetCursorPos(int* x, int* y) {
  if (!(state.grabbed && state.pointerKnown)) {
    Window root, child;
    int wx, wy;
    unsigned int mask;
    if (!state.x || !XQueryPointer(state.x, DefaultRootWindow(state.x), &root, &child,
                                   &state.pointerX, &state.pointerY, &wx, &wy, &mask))
      SDL_GetGlobalMouseState(&state.pointerX, &state.pointerY);
    state.pointerKnown = state.grabbed != 0;
  }
  *x = state.pointerX - state.screenX;
  *y = state.pointerY - state.screenY;
}

void PointerSeenAt(int rootX, int rootY) {
  state.pointerX = rootX;
  state.pointerY = rootY;
  state.pointerKnown = state.grabbed != 0;
}

void SetCursorPos(int x, int y) {
  state.pointerKnown = false;
  if (!state.x) {
    SDL_WarpMouseGlobal(x + state.screenX, y + state.screenY);
    return;
  }
  XWarpPointer(state.x, None, DefaultRootWindow(state.x), 0, 0, 0, 0, x + state.screenX,
               y + state.screenY);
  XFlush(state.x);
}

void ShowCursor(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WaitCursor(bool on) {
  state.waitWanted = on;
  // A cursor's shape shows only over our own windows. Making the hourglass reads the cursor
  // theme from disk, which the saver, busy with its first frame and no window shown yet, need
  // not wait for: it is made when a window shows while the wait still holds.
  if (on && !state.waitCursor && !AnySurfaceVisible()) return;
  ApplyWaitCursor();
}

}  // namespace win::sdl
