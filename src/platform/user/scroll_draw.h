// Scroll bar geometry and drawing, shared by the scroll bar control and the list boxes' own
// vertical bars.
#pragma once

#include "platform/types.h"

namespace win::user {

enum ScrollPart { kNoPart, kLineBack, kLineForward, kPageBack, kPageForward, kThumb };

struct ScrollGeometry {
  RECT all;
  bool vertical;
  int minimum, maximum, position;
};

RECT ScrollThumb(const ScrollGeometry& g);
ScrollPart ScrollHit(const ScrollGeometry& g, POINT p);
// The position a thumb dragged to `p` (grabbed `grab` pixels from its start) stands for.
int ScrollPositionAt(const ScrollGeometry& g, POINT p, int grab);
void DrawScrollBar(HDC dc, const ScrollGeometry& g, ScrollPart pressed, bool enabled, bool focused);

}  // namespace win::user
