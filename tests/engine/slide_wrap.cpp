// The engine's tests are linked with --wrap for the slide: the step cycle's calls reach this.
#include "literal_slide.h"

SlideRoutine slideUnderTest = RealSlideNextTile;

int WrappedSlideNextTile(win::HWND window) __asm__(
    "__wrap__Z13SlideNextTileN3win6HandleINS_9WindowTagEEE");
int WrappedSlideNextTile(win::HWND window) {
  return slideUnderTest(window);
}
