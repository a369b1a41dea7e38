// Popups without a caption on a backend that shows them straight from each present: the layer
// keeps none of their pixels, yet what the screen shows is what it shows when the layer keeps
// them, a window the backend lost paints anew, and other windows keep their pixels as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/user/internal.h"
#include "support/platform_fixture.h"

using namespace win;

namespace {

constexpr uint32_t kLost = 0xFF00FF;  // what the backend shows where it lost a window
int paints = 0;

// Four bands of colour, painted whole at every WM_PAINT.
LRESULT BandsProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_PAINT) return DefWindowProc(w, m, wp, lp);
  ++paints;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT client;
  GetClientRect(w, &client);
  const COLORREF colors[4] = {RGB(200, 10, 10), RGB(10, 200, 10), RGB(10, 10, 200),
                              RGB(250, 250, 5)};
  for (int k = 0; k < 4; ++k) {
    RECT band{client.right * k / 4, 0, client.right * (k + 1) / 4, client.bottom};
    HBRUSH brush = CreateSolidBrush(colors[k]);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  EndPaint(w, &ps);
  return 0;
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);  // paints and presents what is due
}

const user::Surface& SurfaceOf(HWND w) { return *user::Find(w)->surface; }

std::vector<uint32_t> Screen() {
  int w, h;
  return headless::Screenshot(&w, &h);
}

void Start(bool keepsNone) {
  headless::Config config;
  config.popupsKeepNoPixels = keepsNone;
  testing_support::StartHeadless(config);
  WNDCLASS wc;
  wc.lpfnWndProc = BandsProc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = "Bands";
  RegisterClass(&wc);
  paints = 0;
}

HWND Make(DWORD style, int x, int y, int w, int h) {
  return CreateWindowEx(0, "Bands", "Band", style, x, y, w, h, HWND(), HMENU(), HINSTANCE(1),
                        nullptr);
}

// Shows, loses, resizes, draws outside a paint, hides and shows again a popup without caption
// beside a captioned one; the screens after each step.
std::vector<std::vector<uint32_t>> Steps(bool keepsNone) {
  SCOPED_TRACE(keepsNone ? "the layer keeps no pixels" : "the layer keeps the pixels");
  Start(keepsNone);
  std::vector<std::vector<uint32_t>> shown;
  HWND popup = Make(WS_POPUP | WS_BORDER, 30, 40, 122, 61);
  HWND captioned = Make(WS_POPUP | WS_CAPTION | WS_BORDER, 300, 200, 120, 80);
  ShowWindow(captioned, SW_SHOWNOACTIVATE);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  Pump();
  EXPECT_EQ(paints, 2);
  shown.push_back(Screen());
  // The border and the bands, once the present is over: with nothing kept by the layer.
  EXPECT_EQ(shown[0][40 * 640 + 30], 0u);
  EXPECT_EQ(shown[0][41 * 640 + 31], 0xC80A0Au);
  EXPECT_EQ(shown[0][41 * 640 + 150], 0xFAFA05u);
  EXPECT_EQ(SurfaceOf(popup).pixels.empty(), keepsNone);
  EXPECT_FALSE(SurfaceOf(captioned).pixels.empty());

  // The backend loses both: the popup that keeps nothing paints again, the other is shown again
  // from its pixels; either way the screen comes back as it was.
  headless::LoseShown(SurfaceOf(popup).id, kLost);
  headless::LoseShown(SurfaceOf(captioned).id, kLost);
  Pump();
  EXPECT_EQ(paints, keepsNone ? 3 : 2);
  EXPECT_EQ(Screen(), shown[0]);
  EXPECT_EQ(SurfaceOf(popup).pixels.empty(), keepsNone);

  // A new size paints it whole at that size.
  SetWindowPos(popup, HWND(), 0, 0, 82, 31, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  shown.push_back(Screen());
  EXPECT_EQ(shown[1][(40 + 30) * 640 + 30 + 81], 0u);  // the border's new corner
  EXPECT_EQ(SurfaceOf(popup).pixels.empty(), keepsNone);

  // Drawn through a context of its own, outside any paint: shown when the context goes.
  HDC dc = GetDC(popup);
  RECT spot{5, 5, 15, 12};
  FillRect(dc, &spot, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(popup, dc);
  if (keepsNone) {
    EXPECT_EQ(Screen()[(41 + 5) * 640 + 31 + 5], 0xFFFFFFu);
    EXPECT_TRUE(SurfaceOf(popup).pixels.empty());
  }
  Pump();
  shown.push_back(Screen());
  EXPECT_EQ(shown[2][(41 + 11) * 640 + 31 + 14], 0xFFFFFFu);
  EXPECT_EQ(shown[2][(41 + 12) * 640 + 31 + 14], 0xC80A0Au);

  // Many pixels apart from each other, more than a list of drawn rectangles holds before it
  // folds them together: only they change, nothing between them.
  dc = GetDC(popup);
  for (int k = 0; k < 150; ++k) SetPixel(dc, (k * 7) % 80, (k * 3) % 29, RGB(255, 255, 255));
  ReleaseDC(popup, dc);
  Pump();
  shown.push_back(Screen());
  EXPECT_EQ(shown[3][(41 + 11) * 640 + 31 + 1], 0xFFFFFFu);  // k = 23
  EXPECT_EQ(shown[3][(41 + 1) * 640 + 31 + 1], 0xC80A0Au);
  EXPECT_EQ(shown[3][(41 + 20) * 640 + 31 + 60], 0xFAFA05u);

  // Hidden and shown again, it is painted whole again: the white spot is gone.
  ShowWindow(popup, SW_HIDE);
  Pump();
  EXPECT_EQ(SurfaceOf(popup).pixels.empty(), keepsNone);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  Pump();
  shown.push_back(Screen());
  EXPECT_EQ(shown[4], shown[1]);
  DestroyWindow(popup);
  DestroyWindow(captioned);
  return shown;
}

TEST(PopupPixels, APopupWhosePixelsTheLayerDoesNotKeepShowsTheSameScreens) {
  const auto kept = Steps(false);
  const auto notKept = Steps(true);
  ASSERT_EQ(kept.size(), notKept.size());
  for (size_t k = 0; k < kept.size(); ++k) EXPECT_TRUE(kept[k] == notKept[k]) << "step " << k;
  seam::ClearFailures();
}

}  // namespace
