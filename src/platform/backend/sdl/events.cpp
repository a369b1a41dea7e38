// Input: SDL events become backend events (keys with virtual-key codes, one character per text
// event, the mouse in screen coordinates, focus and close requests); the wait until a deadline;
// the clock.
#include <SDL_syswm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/backend/sdl/internal.h"
#include "platform/user/constants.h"

namespace win::sdl {
namespace {

std::deque<backend::Event> pending;

// Keys outside letters and digits, by the key's meaning.
struct KeyName {
  SDL_Keycode sym;
  uint32_t vk;
};
constexpr KeyName kNamedKeys[] = {
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_TAB, VK_TAB},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_LGUI, 0x5B},
    {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D},
};

// Punctuation keys by their place on the keyboard, as the platform's OEM codes are: on a
// Swedish layout å, ä and ö get the codes of the keys they sit on.
struct KeyPlace {
  SDL_Scancode scancode;
  uint32_t vk;
};
constexpr KeyPlace kPlacedKeys[] = {
    {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},      {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},      {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// Whether the right Alt key held now is AltGr (the third level of a layout such as the Swedish
// one, @ £ $ € { [ ] } \ | ~). SDL calls it right Alt either way; the X event tells.
bool altGrDown = false;

void NoteAltGr(const SDL_SysWMmsg* msg) {
  if (msg->subsystem != SDL_SYSWM_X11) return;
  XEvent e = msg->msg.x11.event;
  if (e.type != KeyPress && e.type != KeyRelease) return;
  if (XLookupKeysym(&e.xkey, 0) == XK_ISO_Level3_Shift) altGrDown = e.type == KeyPress;
}

// AltGr counts as Control with Alt, as on the platform: what it types is text, not a command.
uint8_t Modifiers(Uint16 mod) {
  uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= backend::ModShift;
  if (mod & KMOD_CTRL) m |= backend::ModControl;
  if (mod & KMOD_ALT) m |= backend::ModAlt;
  if (altGrDown && (mod & KMOD_RALT)) m |= backend::ModControl | backend::ModAlt;
  return m;
}

SDL_Window* WindowOf(backend::SurfaceId id) {
  SurfaceState* s = FindSurface(id);
  return s ? s->window : nullptr;
}

// Window coordinates to the layer's screen coordinates.
void ToScreen(backend::SurfaceId id, int x, int y, int32_t* sx, int32_t* sy) {
  int wx = 0, wy = 0;
  if (SDL_Window* w = WindowOf(id)) SDL_GetWindowPosition(w, &wx, &wy);
  PointerSeenAt(wx + x, wy + y);
  *sx = wx + x - state.screenX;
  *sy = wy + y - state.screenY;
}

void Push(const backend::Event& e) {
  pending.push_back(e);
}

// While the lock holds every key is the saver's, whichever window SDL thinks has the focus.
backend::SurfaceId KeySurface(uint32_t sdlWindowId) {
  if (backend::SurfaceId locked = LockedSurface()) return locked;
  return SurfaceOfWindow(sdlWindowId);
}

void TranslateKey(const SDL_KeyboardEvent& k) {
  backend::Event e;
  e.type = k.type == SDL_KEYDOWN ? backend::EventType::KeyDown : backend::EventType::KeyUp;
  e.surface = KeySurface(k.windowID);
  e.vk = VirtualKey(k.keysym.sym, k.keysym.scancode);
  e.modifiers = Modifiers(k.keysym.mod);
  e.repeat = k.repeat != 0;
  Push(e);
}

// One event per character: the layer posts one WM_CHAR each (WM_SYSCHAR while Alt is held).
void TranslateText(const SDL_TextInputEvent& t) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(t.text);
  while (*s) {
    int n = *s < 0x80             ? 1
            : (*s & 0xE0) == 0xC0 ? 2
            : (*s & 0xF0) == 0xE0 ? 3
            : (*s & 0xF8) == 0xF0 ? 4
                                  : 0;
    if (n == 0) {  // a stray continuation byte
      ++s;
      continue;
    }
    backend::Event e;
    e.type = backend::EventType::Text;
    e.surface = KeySurface(t.windowID);
    e.modifiers = Modifiers(SDL_GetModState());
    int i = 0;
    for (; i < n && s[i]; ++i) e.text[i] = static_cast<char>(s[i]);
    s += i;
    if (i == n) Push(e);
  }
}

void TranslateWindow(const SDL_WindowEvent& w) {
  backend::SurfaceId id = SurfaceOfWindow(w.windowID);
  if (!id) return;
  backend::Event e;
  e.surface = id;
  // The locked window is put back wherever it is moved, and its grab does not depend on the
  // focus: the layer need hear of neither. What a new size cost it is shown again.
  if (id == LockedSurface()) {
    if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      BlackenWindow(id);
      AskRepaint(id);
    }
    if (w.event != SDL_WINDOWEVENT_EXPOSED && w.event != SDL_WINDOWEVENT_CLOSE) return;
  }
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: e.type = backend::EventType::Close; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!FocusEventCounts(w.windowID, true)) return;
      e.type = backend::EventType::FocusGained;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!FocusEventCounts(w.windowID, false)) return;
      e.type = backend::EventType::FocusLost;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (PresentsItself(id)) {
        e.type = backend::EventType::Repaint;
        break;
      }
      Reshow(id);
      return;
    case SDL_WINDOWEVENT_MOVED: {
      SurfaceState* s = FindSurface(id);
      if (!s) return;
      // The layer's own moves come back too, in order: that one and those before it are done.
      auto& placed = s->placed;
      auto own = std::find(placed.begin(), placed.end(), std::pair<int, int>{w.data1, w.data2});
      if (own != placed.end()) {
        placed.erase(placed.begin(), own + 1);
        return;
      }
      e.type = backend::EventType::Moved;
      e.x = w.data1 - state.screenX;
      e.y = w.data2 - state.screenY;
      break;
    }
    default: return;
  }
  Push(e);
}

void Translate(const SDL_Event& ev) {
  backend::Event e;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(ev.key); break;
    case SDL_TEXTINPUT: TranslateText(ev.text); break;
    case SDL_MOUSEMOTION:
      e.type = backend::EventType::MouseMove;
      e.surface = SurfaceOfWindow(ev.motion.windowID);
      ToScreen(e.surface, ev.motion.x, ev.motion.y, &e.x, &e.y);
      e.modifiers = Modifiers(SDL_GetModState());
      Push(e);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = ev.button;
      if (b.button == SDL_BUTTON_LEFT)
        e.button = backend::ButtonLeft;
      else if (b.button == SDL_BUTTON_RIGHT)
        e.button = backend::ButtonRight;
      else if (b.button == SDL_BUTTON_MIDDLE)
        e.button = backend::ButtonMiddle;
      else
        break;  // the platform knows three buttons
      e.type = b.type == SDL_MOUSEBUTTONDOWN ? backend::EventType::ButtonDown
                                             : backend::EventType::ButtonUp;
      e.surface = SurfaceOfWindow(b.windowID);
      ToScreen(e.surface, b.x, b.y, &e.x, &e.y);
      e.modifiers = Modifiers(SDL_GetModState());
      Push(e);
      break;
    }
    case SDL_WINDOWEVENT: TranslateWindow(ev.window); break;
    case SDL_SYSWMEVENT: NoteAltGr(ev.syswm.msg); break;
    case SDL_QUIT:
      e.type = backend::EventType::Quit;
      Push(e);
      break;
    default: break;
  }
}

}  // namespace

void AskRepaint(backend::SurfaceId id) {
  backend::Event e;
  e.type = backend::EventType::Repaint;
  e.surface = id;
  Push(e);
}

uint32_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint32_t>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint32_t>('0' + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
    return VK_NUMPAD0 + 1 + static_cast<uint32_t>(sym - SDLK_KP_1);
  if (sym == SDLK_KP_0) return VK_NUMPAD0;
  for (const KeyName& k : kNamedKeys)
    if (k.sym == sym) return k.vk;
  for (const KeyPlace& k : kPlacedKeys)
    if (k.scancode == scancode) return k.vk;
  // Letters of other layouts still type as letters: use the key's place on a US keyboard.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<uint32_t>('A' + (scancode - SDL_SCANCODE_A));
  return 0xFF;
}

namespace {

uint64_t MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// For measurements that must see the same run every time (the benchmarks):
// BILDSVEP_START_TICKS=n holds the clock at n until the program first waits for input, and
// lets it run on from n after that. What the program takes from the tick count while it starts
// (its random seed, and through it the size of the tiles) is then the same on every run.
struct StartClock {
  bool fixed = false;
  uint32_t value = 0;
  bool running = false;
  uint64_t origin = 0;
};

StartClock& Start() {
  static StartClock clock = [] {
    StartClock c;
    if (const char* v = std::getenv("BILDSVEP_START_TICKS"); v && *v) {
      char* end = nullptr;
      unsigned long n = std::strtoul(v, &end, 10);
      if (end && !*end) c.fixed = true, c.value = static_cast<uint32_t>(n);
    }
    return c;
  }();
  return clock;
}

void ClockRunsOn() {
  StartClock& c = Start();
  if (c.fixed && !c.running) c.running = true, c.origin = MonotonicMs();
}

}  // namespace

namespace {

// SDL's look at its connection reads the socket several times over and each of our reads is a
// call into the kernel too: while the lock holds, one look at both sockets tells whether there
// is anything to read at all. SDL is still let to look now and then for its own upkeep (it
// keeps the server's blanking off so).
constexpr uint32_t kUpkeepMs = 250;
uint32_t lookedAt = 0;

// True when, with the lock held, neither connection nor SDL's queue has anything for us;
// waits up to `timeout` ms (0: not at all) for something to come.
bool Quiet(int timeout) {
  pollfd fds[2];
  if (!LockConnections(&fds[0].fd, &fds[1].fd)) return false;
  if (static_cast<uint32_t>(Ticks() - lookedAt) >= kUpkeepMs) return false;
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || !LockIdle()) return false;
  fds[0].events = fds[1].events = POLLIN;
  fds[0].revents = fds[1].revents = 0;
  return poll(fds, 2, timeout) == 0;
}

bool Look(SDL_Event* ev) {
  lookedAt = Ticks();
  return SDL_PollEvent(ev) != 0;
}

}  // namespace

bool PollEvent(backend::Event* event) {
  SDL_Event ev;
  // Grabbed input is handed to SDL a little at a time, and taken until none is left.
  while (pending.empty()) {
    if (Quiet(0)) break;
    if (Look(&ev))
      Translate(ev);
    else if (!PumpLock())
      break;
  }
  if (pending.empty()) return false;
  *event = pending.front();
  pending.pop_front();
  return true;
}

bool InputPending() {
  return !pending.empty();
}

void WaitEvent(bool hasDeadline, uint32_t deadline) {
  ClockRunsOn();
  while (pending.empty()) {
    int timeout = -1;
    if (hasDeadline) {
      // Wrap-safe: the tick count runs over 2^32 every 49.7 days.
      int32_t left = static_cast<int32_t>(deadline - Ticks());
      if (left <= 0) return;
      timeout = left;
    }
    SDL_Event ev;
    if (pollfd fds[2]; LockConnections(&fds[0].fd, &fds[1].fd)) {
      // The grabbed input arrives on our connection: wait for either. SDL's wake-ups (for
      // events its threads push) do not end this wait: it stays short.
      const int wait = timeout < 0 ? 100 : std::min(timeout, 100);
      // Nothing to read: one sleep, to the deadline or until something comes.
      if (Quiet(wait)) continue;
      PumpLock();
      if (Look(&ev)) {
        Translate(ev);
        continue;
      }
      if (!pending.empty() || LockPending()) continue;
      fds[0].events = fds[1].events = POLLIN;
      poll(fds, 2, wait);
      continue;
    }
    if (SDL_WaitEventTimeout(&ev, timeout))
      Translate(ev);
    else if (!hasDeadline)
      return;  // an error: let the caller look again rather than spin here
  }
}

uint32_t Ticks() {
  const StartClock& c = Start();
  if (!c.fixed) return static_cast<uint32_t>(MonotonicMs());
  if (!c.running) return c.value;
  return c.value + static_cast<uint32_t>(MonotonicMs() - c.origin);
}

}  // namespace win::sdl
