// The picture reveal. Without a picture there is nothing to paint: the steps leave the tiles
// as they are.
#include "engine/reveal.h"

#include <cstring>

#include "engine/picture.h"

using namespace win;

// --- module state ---
uint16_t revealPhase = 0;
uint32_t revealRemaining = 0;
uint32_t revealTotal = 0;
uint16_t revealQuota = 0;
uint16_t darkenSteps = 0;
uint16_t spiralX = 0;
uint16_t spiralY = 0;
uint16_t spiralDir = 0;
uint16_t spiralLeft = 0;
uint16_t spiralTop = 0;
uint16_t spiralRight = 0;
uint16_t spiralBottom = 0;

void RevealStepFaded(HDC, HDC, HDC) {}

void RevealStepPlain(HDC, HDC, HDC) {}

void ClearPixelStates() {
  for (int b = 0; b < kBandCount; ++b)
    if (bandBlock[b] && bandData[b]) std::memset(bandData[b], 0, bandBytes[b]);
}
