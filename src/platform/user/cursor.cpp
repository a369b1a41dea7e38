// The cursor: its position, its shape (none, the arrow or the hourglass) and its visibility.
#include <algorithm>

#include "platform/backend/driver.h"
#include "platform/resources.h"
#include "platform/user/internal.h"

namespace win {
namespace {
HCURSOR current;
int showCount = 0;

void Apply() {
  const backend::Driver& d = backend::CurrentDriver();
  d.showCursor(current && showCount >= 0);
  d.waitCursor(current.value == IDC_WAIT);
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, uintptr_t id) {
  // Only the system's cursors exist; the program has none of its own.
  if (instance) return HCURSOR();
  if (id != IDC_ARROW && id != IDC_WAIT && id != IDC_IBEAM) return HCURSOR();
  return HCURSOR(static_cast<uint32_t>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = current;
  current = cursor;
  if (previous != cursor) Apply();
  return previous;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  int x, y;
  backend::CurrentDriver().getCursorPos(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  int w, h;
  backend::CurrentDriver().screenSize(&w, &h);
  // The cursor never leaves the screen.
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  backend::CurrentDriver().setCursorPos(x, y);
  return TRUE;
}

int ShowCursor(BOOL show) {
  showCount += show ? 1 : -1;
  Apply();
  return showCount;
}

HICON LoadIcon(HINSTANCE instance, uintptr_t id) {
  if (!instance) {
    if (id == IDI_HAND || id == IDI_EXCLAMATION || id == IDI_APPLICATION || id == IDI_QUESTION ||
        id == IDI_ASTERISK)
      return HICON(static_cast<uint32_t>(id));
    return HICON();
  }
  const ModuleResources& r = CurrentResources();
  for (size_t i = 0; i < r.iconCount; ++i)
    if (r.icons[i].id == id) return HICON(static_cast<uint32_t>(0x10000 + id));
  return HICON();
}

}  // namespace win
