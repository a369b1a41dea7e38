// The sound button of the picture information dialog.
#include "ui/sound_button.h"

#include <cstring>

#include "host/startup.h"

using namespace win;

namespace {

// Draws an owner-drawn button in three layers: a ground in the button colour, a bitmap face
// centred on it, and a frame of thin rectangles last. DrawSoundButton runs the whole path: the
// item state picks the face's resource id, MakeFace loads that resource and recolours a copy of
// its colour table, and SoundButtonFrame returns the frame as a list that is filled line by line.
// Nothing is cached, so each drawing takes up the current system colours.
constexpr uintptr_t kRaisedFace = 115, kPressedFace = 116, kFocusedFace = 117, kDisabledFace = 118;

RGBQUAD Quad(COLORREF c) {
  return RGBQUAD{static_cast<BYTE>(GetBValue(c)), static_cast<BYTE>(GetGValue(c)),
                 static_cast<BYTE>(GetRValue(c)), 0};
}

bool Is(const RGBQUAD& q, int r, int g, int b) {
  return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
}

void Fill(HDC dc, int x, int y, int w, int h, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The face as a device bitmap in the current button colours, or 0.
HBITMAP MakeFace(uintptr_t id, int* width, int* height) {
  HRSRC found = FindResource(programInstance, id, RT_BITMAP);
  if (!found) return HBITMAP();
  HGLOBAL block = LoadResource(programInstance, found);
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(block));
  DWORD size = SizeofResource(programInstance, found);
  HBITMAP face;
  if (data && size >= sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD)) {
    // The resource stays as it is: the colours change in a copy of its header and table.
    size_t infoBytes = sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD);
    std::vector<uint8_t> info(data, data + infoBytes);
    MapFaceColors(reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)), 16,
                  GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW),
                  GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT));
    BITMAPINFOHEADER header;
    memcpy(&header, info.data(), sizeof header);
    HDC screen = GetDC(HWND());
    face = CreateDIBitmap(screen, &header, CBM_INIT, data + infoBytes, info.data(), DIB_RGB_COLORS,
                          infoBytes, size - infoBytes);
    ReleaseDC(HWND(), screen);
    *width = header.biWidth;
    *height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  }
  // Freed only now, because CreateDIBitmap reads the pixel rows straight from the resource.
  FreeResource(block);
  return face;
}

}  // namespace

// Pressed goes before focused and focused before disabled, so a button that is both pressed and
// focused asks for 116.
uintptr_t SoundButtonFace(UINT itemState) {
  uintptr_t id = (itemState & ODS_SELECTED)   ? kPressedFace
                 : (itemState & ODS_FOCUS)    ? kFocusedFace
                 : (itemState & ODS_DISABLED) ? kDisabledFace
                                              : kRaisedFace;
  if (!FindResource(programInstance, id, RT_BITMAP)) id = kRaisedFace;
  return id;
}

void MapFaceColors(RGBQUAD* table, int count, COLORREF text, COLORREF shadow, COLORREF face,
                   COLORREF highlight) {
  for (int i = 0; i < count; ++i) {
    RGBQUAD& q = table[i];
    // Only exact matches count, and the single chain matters: black replaced by a text colour of
    // 128, 128, 128 is not then taken for dark grey and replaced again.
    if (Is(q, 0, 0, 0))
      q = Quad(text);
    else if (Is(q, 128, 128, 128))
      q = Quad(shadow);
    else if (Is(q, 192, 192, 192))
      q = Quad(face);
    else if (Is(q, 255, 255, 255))
      q = Quad(highlight);
  }
}

std::vector<FrameLine> SoundButtonFrame(const RECT& rect, bool pressed, bool focused) {
  int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The outer lines leave out the four corner pixels: for a rectangle 0, 0, 20, 16 the top line
  // starts at x 1 and is 18 wide.
  std::vector<FrameLine> lines = {
      {l + 1, t, r - l - 2, 1, COLOR_WINDOWFRAME},
      {l + 1, b - 1, r - l - 2, 1, COLOR_WINDOWFRAME},
      {l, t + 1, 1, b - t - 2, COLOR_WINDOWFRAME},
      {r - 1, t + 1, 1, b - t - 2, COLOR_WINDOWFRAME},
  };
  bool inner = pressed || focused;
  if (inner) {
    lines.push_back({l + 2, t + 1, r - l - 4, 1, COLOR_WINDOWFRAME});
    lines.push_back({l + 2, b - 2, r - l - 4, 1, COLOR_WINDOWFRAME});
    lines.push_back({l + 1, t + 1, 1, b - t - 2, COLOR_WINDOWFRAME});
    lines.push_back({r - 2, t + 1, 1, b - t - 2, COLOR_WINDOWFRAME});
  }
  // The bevel lies inside the frame lines: in that rectangle it starts at 2, 2 and measures 16 by
  // 12 when pressed or focused, else at 1, 1 with 18 by 14.
  int x = inner ? l + 2 : l + 1, y = inner ? t + 2 : t + 1;
  int w = inner ? r - l - 4 : r - l - 2, h = inner ? b - t - 4 : b - t - 2;
  if (pressed) {
    lines.push_back({x, y, 1, h, COLOR_BTNSHADOW});
    lines.push_back({x, y, w, 1, COLOR_BTNSHADOW});
  } else {
    lines.push_back({x, y, 1, h - 1, COLOR_BTNHIGHLIGHT});
    lines.push_back({x, y, w - 1, 1, COLOR_BTNHIGHLIGHT});
    lines.push_back({x + 1, y + 1, 1, h - 2, COLOR_BTNHIGHLIGHT});
    lines.push_back({x + 1, y + 1, w - 2, 1, COLOR_BTNHIGHLIGHT});
    // Shadow comes after highlight because the inner lines meet at two corners, where the line
    // drawn last keeps the pixel.
    lines.push_back({x + w - 1, y, 1, h, COLOR_BTNSHADOW});
    lines.push_back({x, y + h - 1, w, 1, COLOR_BTNSHADOW});
    lines.push_back({x + w - 2, y + 1, 1, h - 2, COLOR_BTNSHADOW});
    lines.push_back({x + 1, y + h - 2, w - 2, 1, COLOR_BTNSHADOW});
  }
  return lines;
}

void DrawSoundButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const RECT& r = item.rcItem;
  // Fills the inside of a pressed frame, x 3 to 17 and y 3 to 13 for a button of 20 by 16; the
  // thicker raised bevel is later drawn over its edges.
  Fill(dc, r.left + 3, r.top + 3, r.right - r.left - 5, r.bottom - r.top - 5,
       GetSysColor(COLOR_BTNFACE));
  int fw = 0, fh = 0;
  HBITMAP face = MakeFace(SoundButtonFace(item.itemState), &fw, &fh);
  if (face) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, face);
    BitBlt(dc, r.left + (r.right - r.left - fw) / 2, r.top + (r.bottom - r.top - fh) / 2, fw, fh,
           memory, 0, 0, SRCCOPY);
    // Takes the face out of the context, as it could not be deleted while selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(face);
  }
  bool pressed = item.itemState & ODS_SELECTED, focused = item.itemState & ODS_FOCUS;
  for (const FrameLine& line : SoundButtonFrame(r, pressed, focused))
    Fill(dc, line.x, line.y, line.width, line.height, GetSysColor(line.color));
}
