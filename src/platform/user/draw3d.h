// Drawing shared by the controls: solid fills in system colours, bevels, the dotted focus
// rectangle, the font a control was given.
#pragma once

#include <string>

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
std::u32string Decode(const std::string& text);
std::string Encode(const std::u32string& text);
// Sends a notification (WM_COMMAND) from a control to its parent.
void NotifyParent(HWND control, WORD code);

}  // namespace win::user
