// A dialog owned by the grabbing full-screen saver window is drawn inside the saver's surface
// (no surface of its own on the backend), stays above it, and leaves the saver's pixels behind
// when it goes.
#include <gtest/gtest.h>

#include "platform/user/dialog_harness.h"

using namespace win;

namespace {

LRESULT SaverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProc(w, m, wp, lp);
}

uint32_t ScreenAt(int x, int y) {
  int w, h;
  std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
  return shot[static_cast<size_t>(y) * w + x];
}

void Present() {
  MSG msg;
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace

TEST(OwnedBySaver, DialogComposesIntoTheSaverSurface) {
  dialogtest::Start({});
  WNDCLASS wc;
  wc.lpfnWndProc = SaverProc;
  wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "OwnedBySaverTest";
  RegisterClass(&wc);
  HWND saver = CreateWindowEx(WS_EX_TOPMOST, "OwnedBySaverTest", "", WS_POPUP | WS_VISIBLE, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), HWND(),
                              HMENU(), HINSTANCE(1), nullptr);
  ASSERT_TRUE(saver);
  Present();
  EXPECT_EQ(ScreenAt(300, 300), 0x000000u);
  ASSERT_NE(headless::GrabbedSurface(), 0u);

  HWND dialog = CreateDialogParam(HINSTANCE(1), 2002, saver, dialogtest::RecordingProc, 0);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(GetWindowLong(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);  // above its topmost owner
  SetWindowPos(dialog, HWND(), 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog, SW_SHOWNORMAL);
  Present();
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(ScreenAt(r.left + 10, r.bottom - 6), 0xC0C0C0u);  // the dialog's face
  EXPECT_EQ(ScreenAt(r.left + 40, r.top + 8), 0x000080u);     // its active caption
  EXPECT_EQ(GetActiveWindow(), dialog);

  // The saver keeps drawing beneath: what it draws under the dialog stays hidden.
  HDC dc = GetDC(saver);
  RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(saver, dc);
  Present();
  EXPECT_EQ(ScreenAt(r.left + 10, r.bottom - 6), 0xC0C0C0u);
  EXPECT_EQ(ScreenAt(5, 5), 0xFF0000u);

  DestroyWindow(dialog);
  Present();
  EXPECT_EQ(ScreenAt(r.left + 10, r.bottom - 6), 0xFF0000u);
  EXPECT_EQ(headless::GrabbedSurface() != 0, true);
  DestroyWindow(saver);
  UnregisterClass("OwnedBySaverTest", HINSTANCE(1));
}
