// bildsvep-window: two plain captioned windows on the real display, each a top-level window
// of its own (an SDL window apiece), for the end-to-end tests of the backend's surfaces.
//   "Röd" at 40,40, 240x160, red client area; "Blå" at 200,120, 240x160, blue client area,
//   owned by "Röd" (as a dialog is by its owner), made second and so above it. A click activates a
//   window (one it owns stays above it), a right click closes it; Escape closes both. Every key and
//   character a window gets is written to stdout: "key 0x41" (WM_KEYDOWN; WM_SYSKEYDOWN as
//   "syskey"), "char U+00E5" (WM_CHAR; WM_SYSCHAR as "syschar").
#include <cstdio>
#include <string>

#include "platform/backend/sdl/sdl.h"
#include "platform/win.h"

using namespace win;

namespace {

HWND windows[2];
int open = 0;

void Report(const char* what, WPARAM wParam) {
  std::printf("%s 0x%02X\n", what, static_cast<unsigned>(wParam));
  std::fflush(stdout);
}

LRESULT PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
    case WM_SYSCHAR:
      std::printf("%s U+%04X\n", message == WM_CHAR ? "char" : "syschar",
                  static_cast<unsigned>(wParam));
      std::fflush(stdout);
      return 0;
    case WM_SYSKEYDOWN: Report("syskey", wParam); break;
    case WM_KEYDOWN:
      Report("key", wParam);
      if (wParam == VK_ESCAPE) {
        for (HWND w : windows)
          if (IsWindow(w)) DestroyWindow(w);
        return 0;
      }
      break;
    case WM_RBUTTONDOWN: DestroyWindow(window); return 0;
    case WM_DESTROY:
      if (--open == 0) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

int Main(HINSTANCE instance, HINSTANCE, const char*, int) {
  const COLORREF colours[2] = {RGB(220, 0, 0), RGB(0, 0, 220)};
  const char* classes[2] = {"PlainRed", "PlainBlue"};
  const char* titles[2] = {"Röd", "Blå"};
  const int x[2] = {40, 200}, y[2] = {40, 120};
  for (int i = 0; i < 2; ++i) {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(colours[i]);
    wc.lpszClassName = classes[i];
    if (!RegisterClass(&wc)) return 2;
    windows[i] = CreateWindowEx(0, classes[i], titles[i],
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x[i], y[i],
                                240, 160, i == 1 ? windows[0] : HWND(), HMENU(), instance, nullptr);
    if (!windows[i]) return 3;
    ++open;
  }
  MSG msg;
  while (GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main() {
  std::string reason;
  if (!sdl::Install(&reason)) {
    std::fprintf(stderr, "bildsvep-window: no X display: %s\n", reason.c_str());
    return 1;
  }
  static const ModuleResources resources{"PLAINWIN", "plain windows", nullptr, 0,       nullptr,
                                         0,          nullptr,         0,       nullptr, 0};
  RunOptions options;
  int code = RunModule(resources, Main, options);
  sdl::Shutdown();
  return code;
}
