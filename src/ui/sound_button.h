// The information dialog's owner-drawn sound button: a loudspeaker face recoloured to the
// system's button colours, in a frame that shows whether it is pressed or focused.
#pragma once

#include <vector>

#include "platform/win.h"

// The face bitmap for a button state (ODS_ flags): 116 pressed, 117 focused, 118 disabled,
// otherwise 115; a face the module lacks (117 always) falls back to 115.
uintptr_t SoundButtonFace(win::UINT itemState);

// Replaces, in a 16-entry colour table, black, dark grey, light grey and white by the given
// button text, shadow, face and highlight colours; each entry changes at most once.
void MapFaceColors(win::RGBQUAD* table, int count, win::COLORREF text, win::COLORREF shadow,
                   win::COLORREF face, win::COLORREF highlight);

// One line of the frame: a filled rectangle in a system colour.
struct FrameLine {
  int x, y, width, height;
  int color;  // COLOR_WINDOWFRAME, COLOR_BTNSHADOW or COLOR_BTNHIGHLIGHT
  friend bool operator==(const FrameLine&, const FrameLine&) = default;
};
std::vector<FrameLine> SoundButtonFrame(const win::RECT& r, bool pressed, bool focused);

void DrawSoundButton(const win::DRAWITEMSTRUCT& item);
