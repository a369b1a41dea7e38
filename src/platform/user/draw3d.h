// Drawing shared by the controls: solid fills in system colours, bevels, the dotted focus
// rectangle, the font a control was given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/controls.h"

namespace win::user {

void Fill(HDC dc, const RECT& r, COLORREF color);
void FillSys(HDC dc, const RECT& r, int sysColor);
// A frame one pixel wide inside r.
void Frame(HDC dc, const RECT& r, COLORREF color);
// Light top-left and dark bottom-right edges, `depth` pixels, inside r.
void Bevel(HDC dc, const RECT& r, bool raised, int depth);
// The sunken field of an edit or list box: a grey-white outer edge and black-grey inner edge.
void SunkenField(HDC dc, const RECT& r);
void FocusRect(HDC dc, const RECT& r);
// Selects the font stored for the control (WM_SETFONT); returns the previous one.
HGDIOBJ UseControlFont(HDC dc, HWND control);
void StoreControlFont(HWND control, WPARAM font);
HFONT ControlFont(HWND control);
int LineHeight(HWND control);
// Draws an arrow triangle pointing in dir (0 left, 1 up, 2 right, 3 down) centred in r.
void Arrow(HDC dc, const RECT& r, int dir, COLORREF color);
// Draws the one-pixel frame of a child with WS_BORDER (children have no non-client painting of
// their own; each control calls this when it paints).
void PaintBorder(HWND control);
// UTF-8 to code points and back.
// UTF-8 to characters and back, into any string type (a password's into one that is wiped).
template <class Out = std::u32string>
Out Decode(std::string_view s) {
  Out out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t v = c;
    size_t n = 1;
    if (c >= 0xF0) {
      v = c & 0x07;
      n = 4;
    } else if (c >= 0xE0) {
      v = c & 0x0F;
      n = 3;
    } else if (c >= 0xC0) {
      v = c & 0x1F;
      n = 2;
    }
    if (i + n > s.size()) n = 1, v = c;
    for (size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += static_cast<char32_t>(v);
    i += n;
  }
  return out;
}
template <class Out = std::string>
Out Encode(std::u32string_view t) {
  Out s;
  for (char32_t c : t) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}
// Sends a notification (WM_COMMAND) from a control to its parent.
void NotifyParent(HWND control, WORD code);

}  // namespace win::user
