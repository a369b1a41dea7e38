// Window classes and windows: creation, destruction, z-order, window data, the default
// window procedure.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/internal/handle_table.h"
#include "platform/internal/live.h"
#include "platform/internal/secret.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// The table owns every window: CreateWindowEx moves each one into it and DestroyWindow removes it.
// It is a local static, built on the first call, so it is ready whatever order the globals of
// other files are constructed in.
internal::HandleTable<Window>& Table() {
  static internal::HandleTable<Window> table(internal::kKindWindow);
  return table;
}

// RegisterClass and AddSystemClass refuse a key that is already here, so an entry is never
// replaced while it is registered.
std::map<std::string, WNDCLASS> classes;  // by upper-cased name
// The name as it was registered, copied because the stored WNDCLASS holds only the caller's
// pointer.
std::map<std::string, std::string> classNames;
std::vector<HWND> topLevel;  // top first
HWND focusWindow;
// This stays set while the program is inactive; appActive tells the two states apart, and
// GetActiveWindow needs both.
HWND activeWindow;
bool appActive = false;

// Folds only the ASCII letters, so "Button" and "BUTTON" share one key: 'a' is 97 and 'A' is 65,
// hence the 32. A null name gives the empty key.
std::string ClassKey(const char* name) {
  std::string key = name ? name : "";
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

bool IsTopmost(HWND h) {
  Window* w = Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// The caller must have taken h out of the list first, since nothing here looks for a duplicate.
// With topmost T above A and B, a new ordinary C gives T, C, A, B.
void InsertTopLevel(HWND h) {
  // New windows go to the top of their band: topmost windows above all others.
  auto it = topLevel.begin();
  if (!IsTopmost(h))
    while (it != topLevel.end() && IsTopmost(*it)) ++it;
  topLevel.insert(it, h);
}

// The window comes to the top of its band and the windows it owns above it, in the order they
// had. Clicks are aimed by this order, so it must be the order that is shown.
void BringToTop(HWND window) {
  if (!Find(window)) return;
  // Collected before the list is changed, because the erasing and inserting below would upset this
  // walk.
  std::vector<HWND> owned;
  for (HWND h : topLevel)
    if (Window* o = Find(h); o && o->owner == window) owned.push_back(h);
  std::erase(topLevel, window);
  InsertTopLevel(window);
  RaiseSurfaceOf(*Find(window));
  // Each insertion lands at the front of its band, so going backwards restores the order: for
  // owned windows P above Q, Q goes in first and then P, which leaves P, Q, window.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    std::erase(topLevel, *it);
    InsertTopLevel(*it);
    RaiseSurfaceOf(*Find(*it));
  }
  // A backend raises a surface over every other: the topmost windows go back above it, in
  // their order, so that what is shown stays the order that clicks are aimed by.
  if (IsTopmost(window)) return;
  // Walks from the bottom up, so that the first window of the list is raised last and ends on top.
  for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
    if (Window* t = Find(*it); t && IsTopmost(*it) && (t->style & WS_VISIBLE)) RaiseSurfaceOf(*t);
}

// The window is looked up again between the two messages because its WM_NCACTIVATE handler may
// destroy it.
void SendActivation(HWND window, bool active, HWND other) {
  if (!IsWindow(window)) return;
  SendMessage(window, WM_NCACTIVATE, active, 0);
  if (!IsWindow(window)) return;
  SendMessage(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE,
              static_cast<LPARAM>(other.value));
}

}  // namespace

bool AddSystemClass(const WNDCLASS& wc) {
  std::string key = ClassKey(wc.lpszClassName);
  if (classes.count(key)) return false;
  classes[key] = wc;
  classNames[key] = wc.lpszClassName;
  return true;
}

// One disabled window on the way up to the top-level window is enough for false. The last line
// separates a chain that was walked to its end from a handle that named no window at all.
bool IsEnabledChain(HWND window) {
  for (Window* w = Find(window); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return Find(window) != nullptr;
}

// The pointer belongs to the table and is good only until the window is removed. Since a message
// handler may destroy the window, code that sends a message must look the handle up again before
// using the pointer.
Window* Find(HWND window) {
  return Table().Find(window.value);
}

// Climbs while the window is a child with a live parent. A child whose parent is gone counts as
// its own top, so a live window always gets a live answer.
HWND TopLevelOf(HWND window) {
  Window* w = Find(window);
  while (w && (w->style & WS_CHILD) && Find(w->parent)) {
    window = w->parent;
    w = Find(window);
  }
  return w ? window : HWND();
}

const std::vector<HWND>& TopLevelWindows() {
  return topLevel;
}

// A child's rect is relative to its parent's client area, so the offsets and insets add up along
// the chain. A top-level window at (100, 50) with insets of 4 left and 20 top, holding a child
// without insets at (10, 10), gives the child (100+4+10, 50+20+10), or (114, 80).
POINT ClientOrigin(HWND window) {
  POINT p{0, 0};
  for (Window* w = Find(window); w;) {
    p.x += w->rect.left + w->insets.left;
    p.y += w->rect.top + w->insets.top;
    if (!(w->style & WS_CHILD)) break;
    w = Find(w->parent);
  }
  return p;
}

// A surface begins at the outer corner of the top-level window, so screen positions are shifted
// back by that corner. A child whose client origin is (114, 80) in a top-level window at (100, 50)
// lies at (14, 30) in the surface.
RECT RectInSurface(HWND window, bool client) {
  Window* w = Find(window);
  if (!w) return RECT{};
  HWND top = TopLevelOf(window);
  Window* t = Find(top);
  POINT origin = ClientOrigin(window);
  POINT topOrigin{t->rect.left, t->rect.top};
  RECT r;
  if (client) {
    int cw = (w->rect.right - w->rect.left) - w->insets.left - w->insets.right;
    int ch = (w->rect.bottom - w->rect.top) - w->insets.top - w->insets.bottom;
    r = RECT{origin.x, origin.y, origin.x + std::max(cw, 0), origin.y + std::max(ch, 0)};
  } else {
    // ClientOrigin has already added the window's own insets; taking them off gives the outer
    // corner.
    int ox = origin.x - w->insets.left, oy = origin.y - w->insets.top;
    r = RECT{ox, oy, ox + (w->rect.right - w->rect.left), oy + (w->rect.bottom - w->rect.top)};
  }
  OffsetRect(&r, -topOrigin.x, -topOrigin.y);
  return r;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> all;
  Table().ForEach([&](uint32_t h, const Window& w) {
    if (!(w.style & WS_CHILD)) all.push_back(HWND(h));
  });
  // The list grows while it is walked, so each window's children are appended and later visited in
  // turn, parents before their children. An index is used because insertion may move the elements
  // and invalidate iterators.
  for (size_t i = 0; i < all.size(); ++i) {
    if (Window* w = Find(all[i])) all.insert(all.end(), w->children.begin(), w->children.end());
  }
  return all;
}

HWND ActiveWindow() {
  return activeWindow;
}

// Does nothing when the window's top-level window is already active in an active program. After
// DeactivateApp the same window passes this test, because appActive is false, and is told of its
// activation again.
void Activate(HWND window, bool byMouse) {
  (void)byMouse;
  window = TopLevelOf(window);
  if (window == activeWindow && appActive) return;
  HWND previous = activeWindow;
  // Stored before any message goes out, so a handler that asks for the active window sees the new
  // one, and one that activates the same window again returns at once instead of recursing.
  activeWindow = window;
  if (!appActive) {
    appActive = true;
    SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
  }
  // The old window hears that it lost activation before the new one hears that it gained it.
  // Coming back to the same window sends no loss.
  if (previous && previous != window) SendActivation(previous, false, window);
  SendActivation(window, true, previous);
  BringToTop(window);
}

// Records a position the surface already has, so it moves only the stored rect and does not touch
// the surface. A position that is already recorded sends no WM_MOVE.
void FollowSurface(HWND window, int x, int y) {
  Window* w = Find(window);
  if (!w || (w->style & WS_CHILD) || (w->rect.left == x && w->rect.top == y)) return;
  OffsetRect(&w->rect, x - w->rect.left, y - w->rect.top);
  gdi::InvalidateTargets();
  SendMessage(window, WM_MOVE, 0, MAKELPARAM(x, y));
}

// activeWindow is kept, so the program still knows which window to return to; only appActive is
// cleared.
void DeactivateApp() {
  if (!appActive) return;
  // A copy, because the handlers called below may change activeWindow.
  HWND window = activeWindow;
  appActive = false;
  SendActivation(window, false, HWND());
  if (IsWindow(window)) SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
}

// With A, B, C from the top and A as the current window, next sends A to the bottom and activates
// B, giving B, C, A; previous activates C, giving C, A, B. Hidden and disabled windows are passed
// over.
void CycleActivation(HWND from, bool previous) {
  std::vector<HWND> candidates;
  for (HWND h : topLevel)
    if (Window* w = Find(h); w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
      candidates.push_back(h);
  if (candidates.size() < 2) return;
  // Next: the current window goes to the bottom and the one below it comes up; previous: the
  // bottom window comes up.
  HWND target = previous ? candidates.back() : candidates[1];
  if (!previous)
    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetActiveWindow(target);
}

// Clears only focus and activation; the windows, their order and the registered classes stay.
void ResetWindowManager() {
  focusWindow = HWND();
  activeWindow = HWND();
  appActive = false;
}

}  // namespace win::user

namespace win {

using user::Find;
using user::Window;

// A name already registered, in any letter case, fails with 0 and leaves the first class in place.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (seam::ShouldFail("RegisterClass")) return 0;
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  std::string key = user::ClassKey(wc->lpszClassName);
  if (user::classes.count(key)) return 0;
  user::classes[key] = *wc;
  user::classNames[key] = wc->lpszClassName;
  // The count includes the class just added, so the third class in the map gives 0xC003 and
  // success is never 0.
  return static_cast<ATOM>(0xC000 + user::classes.size());
}

// Windows of the class live on, since CreateWindowEx copied the procedure, brush and cursor into
// each of them.
BOOL UnregisterClass(const char* className, HINSTANCE) {
  return user::classes.erase(user::ClassKey(className)) ? TRUE : FALSE;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
  if (seam::ShouldFail("CreateWindowEx")) return HWND();
  auto cls = user::classes.find(user::ClassKey(className));
  if (cls == user::classes.end()) {
    // The system classes are registered only when a name is not found, after which the lookup is
    // repeated.
    user::RegisterSystemClasses();
    cls = user::classes.find(user::ClassKey(className));
  }
  if (cls == user::classes.end()) return HWND();
  if ((style & WS_CHILD) && !Find(parent)) return HWND();
  const WNDCLASS& wc = cls->second;

  auto w = std::make_unique<Window>();
  w->className = user::classNames[cls->first];
  w->proc = wc.lpfnWndProc;
  w->classStyle = wc.style;
  w->background = wc.hbrBackground;
  w->cursor = wc.hCursor;
  w->instance = instance;
  w->style = style;
  w->exStyle = exStyle;
  w->text = windowName ? windowName : "";
  // The default in x also replaces y, and the default in width also replaces height, whatever the
  // caller passed for them.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  // A negative size counts as zero, so right and bottom never lie before left and top.
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->insets = user::NonClientInsets(style, exStyle);
  w->extra.assign(std::max(wc.cbWndExtra, 0), 0);
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu parameter carries the control's number, which GetDlgCtrlID hands back.
    w->id = menu.value;
  } else {
    // Owners are top-level windows: if the caller names a child, the window at the top of its
    // chain becomes the owner.
    w->owner = parent ? user::TopLevelOf(parent) : HWND();
    // A window owned by a topmost window stays above it.
    if (Find(w->owner) && (Find(w->owner)->exStyle & WS_EX_TOPMOST)) w->exStyle |= WS_EX_TOPMOST;
  }
  // Ownership moves into the table on the next line, so the plain pointer is taken first.
  Window* raw = w.get();
  HWND h(user::Table().Add(std::move(w)));
  if (!h) return HWND();
  raw->self = h;
  ++internal::live.windows;

  if (style & WS_CHILD) {
    // A new child goes to the front of its parent's list.
    Find(parent)->children.insert(Find(parent)->children.begin(), h);
  } else {
    user::InsertTopLevel(h);
    user::CreateSurfaceFor(*raw);
  }
  gdi::InvalidateTargets();

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // The structure lives on this stack frame, so handlers may use the pointer only while the
  // creation messages run.
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  // A 0 from WM_NCCREATE refuses the window before WM_CREATE is sent; a -1 from WM_CREATE refuses
  // it afterwards. Either way the half-made window is destroyed and the caller gets a null handle.
  if (!SendMessage(h, WM_NCCREATE, 0, csParam) || SendMessage(h, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(h);
    return HWND();
  }
  // A handler may have destroyed the window and still reported success, in which case raw points
  // to nothing usable.
  if (!IsWindow(h)) return HWND();
  raw->created = true;
  if (style & WS_VISIBLE) {
    // The flag is taken off so that ShowWindow sees a change from hidden to visible; with it still
    // set, ShowWindow would skip WM_SHOWWINDOW and the showing of the surface.
    raw->style &= ~WS_VISIBLE;
    ShowWindow(h, SW_SHOW);
  }
  return h;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                        instance, param);
}

BOOL IsWindow(HWND window) {
  return Find(window) != nullptr;
}

// A window counts as visible only if each parent up to the top-level window has WS_VISIBLE too;
// the owner is not asked.
BOOL IsWindowVisible(HWND window) {
  for (Window* w = Find(window); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return Find(window) != nullptr;
}

BOOL DestroyWindow(HWND window) {
  Window* w = Find(window);
  if (!w || w->destroying) return FALSE;
  // From here a handler that calls DestroyWindow on the same window gets FALSE instead of starting
  // over.
  w->destroying = true;

  // Owned windows go first, then the window's own destruction reaches its children.
  if (!(w->style & WS_CHILD)) {
    // A separate list, because each destruction below erases its window from topLevel.
    std::vector<HWND> owned;
    for (HWND t : user::topLevel)
      if (Window* o = Find(t); o && o->owner == window) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
  }
  if (Find(window) && (Find(window)->style & WS_VISIBLE) && !(Find(window)->style & WS_CHILD))
    ShowWindow(window, SW_HIDE);

  // The handle and the children are still alive during WM_DESTROY, so a handler can read them a
  // last time.
  SendMessage(window, WM_DESTROY, 0, 0);
  w = Find(window);
  if (!w) return TRUE;
  // A copy, because each child erases itself from its parent's list as it goes.
  std::vector<HWND> children = w->children;
  for (HWND c : children) {
    // A child's own WM_DESTROY handler may have destroyed this parent, leaving the child's flag
    // set. Clearing it lets the child be finished here; its outer call then finds the window gone
    // and returns TRUE.
    if (Window* cw = Find(c)) cw->destroying = false;
    DestroyWindow(c);
  }
  SendMessage(window, WM_NCDESTROY, 0, 0);

  w = Find(window);
  if (!w) return TRUE;
  // Timers and queued messages go before the handle does, so that none of them is left for a
  // window that no longer exists.
  user::KillWindowTimers(window);
  user::RemoveMessagesFor(window);
  if (user::focusWindow == window) user::focusWindow = HWND();
  if (w->style & WS_CHILD) {
    if (Window* p = Find(w->parent)) std::erase(p->children, window);
  } else {
    std::erase(user::topLevel, window);
    user::DestroySurfaceOf(*w);
    gdi::InvalidateTargets();
    if (user::activeWindow == window) {
      // Usually the hiding above has already passed activation on; this handles a window that is
      // still the active one, such as one that was never visible.
      user::activeWindow = HWND();
      HWND next = w->owner;
      if (next && IsWindowVisible(next)) {
        user::appActive = false;
        user::Activate(next, false);
        SetFocus(next);
      }
    }
  }
  // This frees the window, so w must not be used afterwards.
  user::Table().Remove(window.value);
  gdi::InvalidateTargets();
  --internal::live.windows;
  return TRUE;
}

LONG GetWindowLong(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default:
      // Four bytes must fit: with 8 extra bytes the indexes 0 to 4 read from them, while 5 and up,
      // like negative indexes, go to the longs map.
      if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size())) {
        LONG v;
        // Copied byte by byte because the index need not be a multiple of four.
        memcpy(&v, &w->extra[index], 4);
        return v;
      }
      // The count is checked first, so that reading an unset index gives 0 without adding an
      // entry.
      return w->longs.count(index) ? w->longs[index] : 0;
  }
}

// Returns the value held before. Changing the style here only stores the bits: no message is sent
// and no surface is shown or hidden.
LONG SetWindowLong(HWND window, int index, LONG value) {
  Window* w = Find(window);
  if (!w) return 0;
  LONG old = GetWindowLong(window, index);
  switch (index) {
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      gdi::InvalidateTargets();  // a child made top-level, or the reverse, draws elsewhere
      break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    default:
      if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size()))
        memcpy(&w->extra[index], &value, 4);
      else
        w->longs[index] = value;
  }
  return old;
}

WPARAM GetWindowWord(HWND window, int index) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWW_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent.value : w->owner.value;
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance.value;
    default: return 0;
  }
}

HWND GetParent(HWND window) {
  Window* w = Find(window);
  if (!w) return HWND();
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindowOwner(HWND window) {
  Window* w = Find(window);
  return w ? w->owner : HWND();
}

// Returns whether the window was visible before, not whether the call worked. A window that is
// already shown is at most activated again, and one already hidden is left alone.
BOOL ShowWindow(HWND window, int command) {
  Window* w = Find(window);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  if (show == wasVisible) {
    if (show && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && !(w->style & WS_CHILD))
      user::Activate(window, false);
    return wasVisible;
  }
  SendMessage(window, WM_SHOWWINDOW, show, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  w = Find(window);
  if (!w) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    if (!(w->style & WS_CHILD)) user::ShowSurfaceOf(*w, true);
    user::InvalidateAll(window, true);
    if (!(w->style & WS_CHILD) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA) {
      user::Activate(window, false);
      // Activation normally sets the focus through DefWindowProc's WM_ACTIVATE; this covers a
      // window procedure that did not pass that message on.
      if (IsWindow(window) && !user::focusWindow) SetFocus(window);
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->style & WS_CHILD) {
      if (Window* p = Find(w->parent)) {
        // The child's rect is already in the parent's client coordinates, so it names the
        // uncovered area as it stands.
        RECT r = w->rect;
        InvalidateRect(w->parent, &r, TRUE);
        (void)p;
      }
    } else {
      user::ShowSurfaceOf(*w, false);
      if (user::activeWindow == window) {
        // Cleared before the messages, so that the Activate call for the owner finds no previous
        // window and does not send this one a second loss of activation.
        user::activeWindow = HWND();
        // Activation passes to the owner when it can take it, else the program goes inactive.
        HWND next = w->owner;
        bool toOwner = next && IsWindowVisible(next) && IsWindowEnabled(next);
        if (!toOwner) user::appActive = false;
        SendMessage(window, WM_NCACTIVATE, FALSE, 0);
        SendMessage(window, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(next.value));
        if (toOwner && IsWindow(next)) user::Activate(next, false);
      }
    }
    // The window may have been destroyed by what it was sent meanwhile.
    w = Find(window);
    if (!w) return wasVisible;
    // Hiding a window takes the focus from it and, for a top-level window, from its children.
    bool focusInside = user::focusWindow == window ||
                       (!(w->style & WS_CHILD) && user::TopLevelOf(user::focusWindow) == window);
    // The focus is dropped here without a WM_KILLFOCUS.
    if (user::focusWindow && focusInside) user::focusWindow = HWND();
  }
  return wasVisible;
}

// Returns the window that had the focus when the call began, even if activation moves it in
// between. A null window takes the focus away from all windows; a handle that names no window
// changes nothing.
HWND SetFocus(HWND window) {
  const HWND before = user::focusWindow;
  if (window && !IsWindow(window)) return HWND();
  if (window == before) return before;
  if (window) {
    HWND top = user::TopLevelOf(window);
    // The focus lies in the active window, so the top-level window is activated first; its
    // handlers may destroy the target, hence the check that follows.
    if (top != user::activeWindow || !user::appActive) user::Activate(top, false);
    if (!IsWindow(window)) return HWND();
  }
  // Activation may have moved the focus itself (to the window, or to a dialog's saved control):
  // the focus is taken from where it is now, so each WM_SETFOCUS has its one WM_KILLFOCUS.
  HWND previous = user::focusWindow;
  if (window == previous) return before;
  // Stored before the messages, so that GetFocus in a handler already gives the new window.
  user::focusWindow = window;
  if (previous && IsWindow(previous))
    SendMessage(previous, WM_KILLFOCUS, static_cast<WPARAM>(window.value), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; the window is then not told of a
  // focus it no longer has.
  if (window && IsWindow(window) && user::focusWindow == window)
    SendMessage(window, WM_SETFOCUS, static_cast<WPARAM>(previous.value), 0);
  if (window && user::focusWindow == window) user::FocusChanged(previous, window);
  return before;
}

HWND GetFocus() {
  return user::focusWindow;
}
HWND GetActiveWindow() {
  return user::appActive ? user::activeWindow : HWND();
}

HWND SetActiveWindow(HWND window) {
  HWND previous = user::activeWindow;
  if (!IsWindow(window)) return HWND();
  user::Activate(window, false);
  return previous;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  if (w->style & WS_CHILD) {
    // A child's rect is relative to the parent's client area and is shifted to the screen here; a
    // top-level rect is in screen coordinates already.
    POINT o = user::ClientOrigin(w->parent);
    *rect = w->rect;
    OffsetRect(rect, o.x, o.y);
  } else {
    *rect = w->rect;
  }
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  Window* w = Find(window);
  if (!w || !rect) return FALSE;
  // The client area is what the insets leave: a width of 100 with 4 on each side gives 92. A
  // window smaller than its insets gives 0, not a negative size.
  int cw = (w->rect.right - w->rect.left) - w->insets.left - w->insets.right;
  int ch = (w->rect.bottom - w->rect.top) - w->insets.top - w->insets.bottom;
  *rect = RECT{0, 0, std::max(cw, 0), std::max(ch, 0)};
  return TRUE;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (message) {
    // A 0 here would make CreateWindowEx give up the window.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_ERASEBKGND: {
      if (!w->background) return 0;
      RECT r;
      GetClientRect(window, &r);
      FillRect(HandleFromParam<HDC>(wParam), &r, w->background);
      return 1;
    }
    // Painting nothing is still a full BeginPaint and EndPaint, which marks the area as painted;
    // otherwise WM_PAINT would keep coming back.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_NCACTIVATE:
      w->ncActive = wParam != 0;
      user::DrawNonClient(window);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_CHILD)) {
        // A focus already inside the window is left where it is, so activation does not take it
        // from a child control.
        HWND focus = GetFocus();
        if (!focus || user::TopLevelOf(focus) != window) SetFocus(window);
      }
      return 0;
    case WM_SETCURSOR:
      if (w->cursor) SetCursor(w->cursor);
      return w->cursor ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      // The low four bits of the command are not part of its number, so 0xF061 is compared as
      // 0xF060.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE so that the window procedure may refuse; only the default answer
        // destroys the window.
        case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          user::CycleActivation(window, (wParam & 0xFFF0) == SC_PREVWINDOW);
          break;
        default: break;  // no task list, no hot keys here
      }
      return 0;
    // Keys typed in a child act on its top-level window. Bit 29 of lParam is set while Alt is
    // down, and a Close item grayed by EnableMenuItem blocks Alt+F4 as well.
    case WM_SYSKEYDOWN: {
      HWND top = user::TopLevelOf(window);
      Window* t = Find(top);
      if (wParam == VK_F4 && (lParam & (1 << 29)) && t && (t->style & WS_SYSMENU) &&
          !t->closeGrayed)
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_SPACE && t && (t->style & WS_SYSMENU))
        user::ShowSystemMenu(top);
      else if (wParam == VK_ESCAPE && (lParam & (1 << 29)))
        PostMessage(top, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW,
                    0);
      return 0;
    }
    case WM_KEYDOWN:
      // GetKeyState returns a signed 16-bit value, so a set high bit, meaning the key is down,
      // reads as negative.
      if (wParam == VK_ESCAPE && GetKeyState(VK_CONTROL) < 0)
        PostMessage(user::TopLevelOf(window), WM_SYSCOMMAND, SC_TASKLIST, 0);
      return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      user::DrawNonClient(window);
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      // wParam counts bytes with the terminator, while the prefix counts characters, so this first
      // cut may still be too long. For three two-byte characters and wParam 4, the loop goes from
      // 6 bytes to 4 to 2, and 2 + 1 fits.
      std::string t = Utf8Prefix(w->text, static_cast<int>(wParam) - 1);
      // Never cut a character in two: the prefix is whole characters within the buffer.
      while (t.size() + 1 > wParam) t = Utf8Prefix(t, Utf8Length(t) - 1);
      memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case WM_GETTEXTLENGTH: return Utf8Length(w->text);
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_SETFONT: return 0;
    case WM_GETFONT: return 0;
    default: return 0;
  }
}

// A null procedure or a dead window gives 0; the call does not fall back to DefWindowProc.
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc || !IsWindow(window)) return 0;
  return proc(window, message, wParam, lParam);
}

}  // namespace win

namespace win {

using user::Find;
using user::Window;

BOOL ScreenToClient(HWND window, POINT* point) {
  if (!Find(window) || !point) return FALSE;
  POINT o = user::ClientOrigin(window);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  if (!Find(window) || !point) return FALSE;
  POINT o = user::ClientOrigin(window);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// Climbs through parents only, so an owned window is not a child of its owner, and no window is
// its own child.
BOOL IsChild(HWND parent, HWND window) {
  Window* w = Find(window);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

int GetDlgCtrlID(HWND window) {
  Window* w = Find(window);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = Find(window);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already in the wanted state: no WM_ENABLE is sent and the focus stays put.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    HWND focus = user::focusWindow;
    // A disabled window may not keep the focus, nor may a child inside it, so it is taken away
    // before WM_ENABLE is sent.
    if (focus == window || IsChild(window, focus)) SetFocus(HWND());
    if (GetCapture() == window) ReleaseCapture();
  }
  SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  if (Find(window) && (Find(window)->style & WS_CHILD)) InvalidateRect(window, nullptr, TRUE);
  return wasDisabled;
}

// Looks at this window alone; user::IsEnabledChain takes the parents into account.
BOOL IsWindowEnabled(HWND window) {
  Window* w = Find(window);
  return w && !(w->style & WS_DISABLED);
}

int GetWindowText(HWND window, std::string& out, int bufferSize) {
  out.clear();
  if (!Find(window) || bufferSize <= 0) return 0;
  // The buffer counts characters, as the program's buffers did; the text is UTF-8. It may be a
  // password's, so the copy made here is wiped when it goes.
  int length = static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
  // A UTF-8 character takes at most four bytes, so 10 characters get 48 bytes, terminator
  // included. The zero fill makes the text empty if the window does not answer WM_GETTEXT.
  internal::SecretBytes buffer(static_cast<size_t>(length) * 4 + 8, '\0');
  SendMessage(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  const std::string_view text(buffer.c_str());
  // One place of bufferSize is kept for the terminator, so a size of 5 gives at most 4 characters.
  out.assign(text.data(), Utf8PrefixBytes(text, bufferSize - 1));
  return Utf8Length(out);
}

int GetWindowTextLength(HWND window) {
  return Find(window) ? static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowText(HWND window, const char* text) {
  if (!Find(window)) return FALSE;
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

// Works in a fixed order: z-order, then position and size with their messages, then showing,
// hiding or activating. Handlers may destroy the window on the way, which still counts as success.
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags) {
  Window* w = Find(window);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  if (!(flags & SWP_NOSIZE)) {
    // Measured from r.left and r.top after the move above, so moving and sizing in one call
    // combine correctly.
    r.right = r.left + std::max(width, 0);
    r.bottom = r.top + std::max(height, 0);
  }
  bool child = (w->style & WS_CHILD) != 0;
  if (!(flags & SWP_NOZORDER) && !child) {
    // Taken out first, since each branch below puts the window back exactly once.
    std::erase(user::topLevel, window);
    if (after == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      user::topLevel.insert(user::topLevel.begin(), window);
    } else if (after == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
      user::InsertTopLevel(window);
    } else if (after == HWND_BOTTOM) {
      w->exStyle &= ~WS_EX_TOPMOST;
      user::topLevel.push_back(window);
      user::LowerSurfaceOf(*w);
    } else if (after == HWND_TOP || !Find(after)) {
      user::InsertTopLevel(window);
    } else {
      auto it = std::find(user::topLevel.begin(), user::topLevel.end(), after);
      // The list runs from the top down, so the place after the given window is the one just below
      // it.
      user::topLevel.insert(it == user::topLevel.end() ? it : it + 1, window);
    }
    if (after != HWND_BOTTOM) user::RaiseSurfaceOf(*w);
  }
  bool moved = r.left != old.left || r.top != old.top;
  bool sized =
      (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
  if (moved || sized) {
    if (child) {
      // The parent must repaint the place the child is leaving, so the old rect is invalidated
      // before the new one is stored.
      InvalidateRect(w->parent, &old, TRUE);
      w->rect = r;
    } else {
      w->rect = r;
      user::ResizeSurfaceOf(*w);
    }
    gdi::InvalidateTargets();
    // WM_SIZE carries the client size: a window of 200 by 100 with insets of 4 left, right and
    // bottom and 20 top reports 192 by 76.
    if (sized)
      SendMessage(
          window, WM_SIZE, 0,
          MAKELPARAM(
              std::max(0, static_cast<int>(r.right - r.left - w->insets.left - w->insets.right)),
              std::max(0, static_cast<int>(r.bottom - r.top - w->insets.top - w->insets.bottom))));
    // The WM_SIZE handler may have destroyed the window; the position comes from the local r, not
    // from w.
    if (Find(window) && moved) SendMessage(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if (Find(window) && !(flags & SWP_NOREDRAW)) user::InvalidateAll(window, true);
  }
  if (!Find(window)) return TRUE;
  if (flags & SWP_SHOWWINDOW)
    ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW)
    ShowWindow(window, SW_HIDE);
  else if (!(flags & SWP_NOACTIVATE) && !child && (Find(window)->style & WS_VISIBLE))
    user::Activate(window, false);
  return TRUE;
}

// The null insert-after handle has no effect, because SWP_NOZORDER skips the z-order step.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, HWND(), x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// There is no menu object: the handle carries the window's own number, by which EnableMenuItem
// finds the window again. With revert set, the Close item is enabled again and a null handle is
// returned.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  Window* w = Find(window);
  if (!w || !(w->style & WS_SYSMENU)) return HMENU();
  if (revert) {
    w->closeGrayed = false;
    return HMENU();
  }
  return HMENU(window.value);
}

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  Window* w = Find(HWND(menu.value));
  if (!w || (flags & 0x400) || id != SC_CLOSE) return -1;  // by position: not kept
  // One flag is kept for both ways of switching the item off, so an item set with MF_DISABLED is
  // reported as MF_GRAYED.
  int previous = w->closeGrayed ? MF_GRAYED : MF_ENABLED;
  w->closeGrayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  user::DrawNonClient(HWND(menu.value));
  return previous;
}

}  // namespace win
