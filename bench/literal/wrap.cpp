// The real binary with the slide as first written (every pixel step drawn) in the slide's
// place, for bench_display to measure beside the real one.
#include "literal_slide.h"

int WrappedSlideNextTile(win::HWND window) __asm__(
    "__wrap__Z13SlideNextTileN3win6HandleINS_9WindowTagEEE");
int WrappedSlideNextTile(win::HWND window) {
  return LiteralSlideNextTile(window);
}
