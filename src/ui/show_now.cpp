// The show-now preview window. Until the preview is built it paints nothing of its own.
#include "ui/show_now.h"

using namespace win;

LRESULT SHOWNOWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
