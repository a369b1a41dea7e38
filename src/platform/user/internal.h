// What the window manager keeps behind window handles, shared by the files of user/.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/driver.h"
#include "platform/user/user.h"

namespace win::user {

struct Surface {
  backend::SurfaceId id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::vector<RECT> dirty;  // surface coordinates, not yet presented
  uint32_t flags = 0;       // backend::SurfaceFlags
  // A window owned by a grabbing full-screen window has no backend surface: its pixels are
  // shown inside the host's backend surface, composed over the host's own pixels.
  HWND host;
  std::vector<RECT> hostDirty;  // host only: rectangles to compose and present
  std::vector<uint32_t> composed;
  // The backend shows what is presented on its own and asks for a repaint of what it loses:
  // the pixels exist only from a drawing to the present after it (SurfaceBits makes them),
  // and the frame is drawn then too.
  bool keepsNoPixels = false;
  bool frameDue = false;
};

// The surface's pixels, made (black) first for a surface that keeps none between presents.
uint32_t* SurfaceBits(Surface& s);

struct Window {
  std::string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HBRUSH background;
  HCURSOR cursor;
  HINSTANCE instance;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND self;
  HWND parent;  // children
  HWND owner;   // top-level windows
  UINT id = 0;  // children: the control id
  RECT rect;    // children: in the parent's client coordinates; top-level: on the screen
  RECT insets;  // non-client frame: left, top, right, bottom widths
  bool visible = false;
  bool created = false;
  bool destroying = false;
  bool ncActive = false;             // the caption as WM_NCACTIVATE last drew it
  bool closeGrayed = false;          // the system menu's Close item
  std::unique_ptr<Surface> surface;  // top-level windows
  bool hasUpdate = false;
  bool updateErase = false;
  RECT update;                 // client coordinates
  std::vector<HWND> children;  // z-order, top first
  std::map<int, LONG> longs;   // window longs: DWL_ and user values
  std::vector<uint8_t> extra;  // class window extra bytes
};

Window* Find(HWND window);
HWND TopLevelOf(HWND window);
// Top-level windows in z-order, top first.
const std::vector<HWND>& TopLevelWindows();
// The client rectangle's origin on the screen.
POINT ClientOrigin(HWND window);
// The window's rectangle in its top-level window's surface.
RECT RectInSurface(HWND window, bool client);
// Every window, children after their parents.
std::vector<HWND> AllWindows();

// The predefined control classes are registered at first use (controls.cpp).
void RegisterSystemClasses();
bool AddSystemClass(const WNDCLASS& windowClass);
// Mouse input for a window and its ancestors is refused while any of them is disabled.
bool IsEnabledChain(HWND window);

// --- activation and focus (window.cpp) ---
void Activate(HWND window, bool byMouse);
void DeactivateApp();
// The window system moved a top-level window's surface to x, y: the window follows it there.
void FollowSurface(HWND window, int x, int y);
// SC_NEXTWINDOW and SC_PREVWINDOW: activation moves to another shown, enabled window.
void CycleActivation(HWND from, bool previous);
HWND ActiveWindow();

// --- painting (paint.cpp) ---
void InvalidateAll(HWND window, bool erase);
bool FindWindowToPaint(HWND filter, HWND* window);
void PresentDirtySurfaces();
// Whether a busy program's look at the queue may paint and present now: a refresh of the
// screen has passed since the last present (always, when the backend sets no rate).
bool RefreshDue();
RECT NonClientInsets(DWORD style, DWORD exStyle);
void DrawNonClient(HWND window);
// The system-menu box in window coordinates (empty without a system menu).
RECT SystemMenuBox(HWND window);
// Opens the system menu under its box (menu.cpp).
void ShowSystemMenu(HWND window);

// --- timers (timer.cpp) ---
bool TakeDueTimer(HWND filter, MSG* msg);
bool NextTimerDeadline(uint32_t* deadline);
void KillWindowTimers(HWND window);

// --- messages (message.cpp) ---
void PostInput(const MSG& msg);
void RemoveMessagesFor(HWND window);
void ResetMessages();
void ResetInput();

// --- input (input.cpp): backend events to messages ---
HWND CaptureWindow();
void PumpBackendEvents();
bool SessionEnding();

// --- screen (screen.cpp) ---
void InitScreen();
void CreateSurfaceFor(Window& w);
void DestroySurfaceOf(Window& w);
void ShowSurfaceOf(Window& w, bool visible);
// The backend lost what the window's surface showed: it is presented whole again, or, when
// the surface keeps no pixels, painted anew.
void ShowSurfaceAgain(HWND window);
void ResetWindowManager();
void ResizeSurfaceOf(Window& w);
void RaiseSurfaceOf(Window& w);
void LowerSurfaceOf(Window& w);
void ComposeHostedSurfaces();

}  // namespace win::user
