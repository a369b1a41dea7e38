// The search progress window: where the search is, a bar of the directories done, and Cancel.
#include <cstdio>

#include "ui/search.h"

using namespace win;

namespace {

// --- module state of the progress window ---
int percentDrawn = 0;  // the figure drawn in the bar

void FillWith(HDC dc, const RECT& r, int colorIndex) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
  if (!brush) return;
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Drawn off-screen and copied in one piece, so the bar does not flicker.
void DrawBar(const DRAWITEMSTRUCT& item) {
  const RECT& r = item.rcItem;
  const int width = r.right, height = r.bottom;
  if (width <= 0 || height <= 0) return;
  // With a width of 200 and 37 percent this gives 74 pixels. The second fill starts at exactly
  // that column, so the two parts leave no gap.
  const int filled = MulDiv(width, percentDrawn, 100);
  HDC memory = CreateCompatibleDC(item.hDC);
  if (!memory) return;
  HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, width, height);
  if (!bitmap) {
    DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  FillWith(memory, RECT{r.left, r.top, r.left + filled, r.bottom}, COLOR_ACTIVECAPTION);
  FillWith(memory, RECT{r.left + filled, r.top, r.right, r.bottom}, COLOR_WINDOW);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  if (frame) {
    FrameRect(memory, &r, frame);
    DeleteObject(frame);
  }
  char text[16];
  snprintf(text, sizeof text, "%d %%", percentDrawn);
  SIZE extent{};
  GetTextExtentPoint(item.hDC, text, -1, &extent);
  // Without this the figure would carry a box in the background colour across both parts of the
  // bar.
  SetBkMode(memory, TRANSPARENT);
  TextOut(memory, (width - extent.cx) / 2, (height - extent.cy) / 2, text, -1);
  BitBlt(item.hDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the context before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

BOOL SearchProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: percentDrawn = 0; return TRUE;
    case kSetProgressPercent:
      // Stored before the redraw: RDW_UPDATENOW has the bar painted before RedrawWindow returns,
      // and DrawBar takes the figure from here.
      percentDrawn = static_cast<int>(wParam);
      RedrawWindow(GetDlgItem(dialog, kProgressBar), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW);
      return TRUE;
    case WM_COMMAND:
      // Cancel is only passed on to the search; this procedure does not end the dialog itself.
      if (LOWORD(wParam) == IDCANCEL) CancelPictureSearch();
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The draw request is answered for the bar's button alone; for other controls FALSE reports
      // it as not handled.
      if (item->CtlType != ODT_BUTTON || item->CtlID != kProgressBar) return FALSE;
      DrawBar(*item);
      return TRUE;
    }
    default: return FALSE;
  }
}
