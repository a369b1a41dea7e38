// Text: fonts matched through fontconfig and drawn with FreeType, in the context's colours.
#pragma once

#include <string>

#include "platform/types.h"

namespace win {

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct LOGFONT {
  int lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: the default
  int lfWidth = 0;
  int lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  std::string lfFaceName;
};

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = FW_NORMAL;
};

HFONT CreateFontIndirect(const LOGFONT* font);
// A font of `points` at the screen's vertical resolution, as dialog templates name them.
HFONT CreatePointFont(const char* face, int points, int weight);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

BOOL TextOut(HDC dc, int x, int y, const char* text, int bytes);  // bytes -1: up to the zero
// Width in the low word, height in the high word.
DWORD GetTextExtent(HDC dc, const char* text, int bytes);
BOOL GetTextExtentPoint(HDC dc, const char* text, int bytes, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
// Returns the height of the text drawn; DT_CALCRECT sizes the rectangle instead of drawing.
int DrawText(HDC dc, const char* text, int bytes, RECT* rect, UINT format);

}  // namespace win

namespace win::gdi {
// The font a context without a selected font draws with, and the caption font.
HFONT DefaultFont();
HFONT CaptionFont();
// Draws text straight into a buffer (the window manager's caption); returns the width drawn.
int DrawTextIntoBuffer(uint32_t* pixels, int stride, RECT clip, HFONT font, int x, int y,
                       const std::string& text, uint32_t pixel);
// The dialog base units of a font: average character width and height in pixels.
SIZE FontBaseUnits(HFONT font);
}  // namespace win::gdi
