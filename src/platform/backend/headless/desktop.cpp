// The built-in desktop: shapes a person can tell apart on the tiles.
#include "platform/backend/headless/headless.h"

namespace win::headless {
namespace {

void Fill(std::vector<uint32_t>& px, int w, int h, int x0, int y0, int x1, int y1, uint32_t c) {
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[static_cast<size_t>(y) * w + x] = c;
}

// A window of the classic look with a caption and rows of "text".
void Window(std::vector<uint32_t>& px, int w, int h, int x, int y, int cw, int ch, uint32_t bar) {
  Fill(px, w, h, x, y, x + cw, y + ch, 0x000000);
  Fill(px, w, h, x + 1, y + 1, x + cw - 1, y + ch - 1, 0xC0C0C0);
  Fill(px, w, h, x + 4, y + 4, x + cw - 4, y + 22, bar);
  Fill(px, w, h, x + 8, y + 9, x + 40, y + 17, 0xFFFFFF);
  Fill(px, w, h, x + 6, y + 26, x + cw - 6, y + ch - 6, 0xFFFFFF);
  for (int row = y + 32; row + 6 < y + ch - 8; row += 12) {
    int len = (cw - 24) * (3 + (row / 12) % 4) / 6;
    Fill(px, w, h, x + 12, row, x + 12 + len, row + 5, 0x202020);
  }
}

}  // namespace

std::vector<uint32_t> BuiltInDesktop(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x008080);
  // A soft diagonal gradient so that neighbouring tiles differ.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] = (0x00 << 16) |
                                           ((0x60 + (x * 0x40) / std::max(1, w)) << 8) |
                                           (0x60 + (y * 0x50) / std::max(1, h));
  Window(px, w, h, w / 16, h / 12, w / 2, h / 2, 0x000080);
  Window(px, w, h, w / 2 - w / 10, h / 3, w / 2, h / 2 + h / 10, 0x800000);
  Window(px, w, h, w / 8, h * 2 / 3, w / 4, h / 4, 0x008000);
  // Icons along the left edge.
  for (int i = 0; i < 4; ++i) {
    int iy = h / 10 + i * (h / 6);
    Fill(px, w, h, 8, iy, 40, iy + 32, i % 2 ? 0xFFFF00 : 0xFF00FF);
    Fill(px, w, h, 14, iy + 6, 34, iy + 26, 0x000000);
  }
  return px;
}

}  // namespace win::headless
