// Window manager services: classes, windows, messages, timers, hooks, cursor, painting.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/user/constants.h"

namespace win {

// --- classes ---
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);

// --- windows ---
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
// Window words come back pointer-sized, as message parameters do, so that GWW_HWNDPARENT
// carries a whole handle number: the parent of a child, the owner of a top-level window.
WPARAM GetWindowWord(HWND window, int index);
HWND GetParent(HWND window);
HWND GetWindowOwner(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL IsChild(HWND parent, HWND window);
int GetDlgCtrlID(HWND window);

// Returns whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

int GetWindowText(HWND window, std::string& out, int bufferSize);
int GetWindowTextLength(HWND window);
BOOL SetWindowText(HWND window, const char* text);

// Where SetWindowPos puts a window in the z-order.
inline const HWND HWND_TOP{};
inline const HWND HWND_BOTTOM{1u};
inline const HWND HWND_TOPMOST{0xFFFFFFFFu};
inline const HWND HWND_NOTOPMOST{0xFFFFFFFEu};
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// --- mouse capture and key state ---
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND GetCapture();
// The high bit is set while the key is down (as the last input event left it).
int16_t GetKeyState(int virtualKey);
BOOL MessageBeep(UINT type);
// Milliseconds within which a second press makes a double click.
UINT GetDoubleClickTime();

// --- the system menu: only its Close item has a state here ---
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
HMENU GetSystemMenu(HWND window, BOOL revert);
// The previous state of the item, -1 when the menu has no such item.
int EnableMenuItem(HMENU menu, UINT id, UINT flags);

// --- messages ---
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
UINT RegisterWindowMessage(const char* name);  // 0xC000..0xFFFF; 0 on failure

// --- timers ---
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);

// --- hooks ---
// Installs a message-filter hook in front of the chain; returns the hook it now precedes
// (0 when it is the first), which the hook passes to DefHookProc.
HHOOK SetWindowsHook(int hookId, HOOKPROC proc);
BOOL UnhookWindowsHook(int hookId, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* next);
// Runs the message-filter chain for a message; true when a hook consumed it.
BOOL CallMsgFilter(MSG* msg, int code);

// --- system metrics ---
int GetSystemMetrics(int index);

// --- cursor ---
HCURSOR LoadCursor(HINSTANCE instance, uintptr_t id);
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);

// --- icons and resource bitmaps ---
HICON LoadIcon(HINSTANCE instance, uintptr_t id);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
HBITMAP LoadBitmap(HINSTANCE instance, uintptr_t id);

// --- painting ---
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);

}  // namespace win
