// The slide as first written, kept as the reference that the slide is compared with: every pixel
// step drawn on the window and its copy, a black line and then the whole tile, frame or no
// frame. It shows its frames at the same steps as the slide (the platform's frame pace).
#pragma once

#include "platform/win.h"

int LiteralSlideNextTile(win::HWND window);

// The routine that the step cycle's calls of SlideNextTile reach in the engine's tests (linked
// with --wrap, slide_wrap.cpp): the slide itself unless a test puts another in its place.
using SlideRoutine = int (*)(win::HWND window);
extern SlideRoutine slideUnderTest;
int RealSlideNextTile(win::HWND window) __asm__(
    "__real__Z13SlideNextTileN3win6HandleINS_9WindowTagEEE");
