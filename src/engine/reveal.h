// The picture reveal and darkening: the per-pass unit counts and the steps that the slide calls
// at every pixel step while a picture is shown.
#pragma once

#include <cstdint>

#include "platform/win.h"

// --- module state of the reveal ---
extern uint16_t revealPhase;  // 0, 1, 2 reveal; 10, 11, 12 darkening
extern uint32_t revealRemaining;
extern uint32_t revealTotal;
extern uint16_t revealQuota;
extern uint16_t darkenSteps;
extern uint16_t spiralX;
extern uint16_t spiralY;
extern uint16_t spiralDir;  // 0 right, 1 down, 2 left, 3 up
extern uint16_t spiralLeft;
extern uint16_t spiralTop;
extern uint16_t spiralRight;
extern uint16_t spiralBottom;

// One step of the reveal or darkening, with the window's context, a memory context holding
// screenCopy and a spare memory context. Units that fall on the sliding tile go into
// slidingTileBitmap.
void RevealStepFaded(win::HDC screenDc, win::HDC copyDc, win::HDC pictureDc);
void RevealStepPlain(win::HDC screenDc, win::HDC copyDc, win::HDC pictureDc);
// The slide's form of the step, its painting left for later: its units are picked (random
// draws, states, counts and phases as the step's) and painted, in the order picked, by the next
// PaintPickedUnits, or earlier when too many wait. The slide paints them when it shows the
// tile, as nothing looks at the tiles' pixels between its frames. It keeps the sliding tile's
// image in screenCopy at the tile's cell until the move ends, so units that fall on the
// sliding tile are painted there, and not on the window.
void PickRevealStepFaded(win::HDC screenDc, win::HDC copyDc, win::HDC pictureDc);
void PickRevealStepPlain(win::HDC screenDc, win::HDC copyDc, win::HDC pictureDc);
void PaintPickedUnits(win::HDC screenDc, win::HDC copyDc, win::HDC pictureDc);
// Sets every pixel state of the current picture's bands to 0.
void ClearPixelStates();
// The state byte of picture pixel (x, y), and adding one to it.
int PixelState(uint16_t x, uint16_t y);
void IncrementPixelState(uint16_t x, uint16_t y);
// Lists the K * K units that remain, transposed so that they are taken as K interleaved sweeps,
// sets the quota that finishes them within the pass and moves to the list phase.
void BuildRevealList(uint16_t limit, uint16_t k);
// Sets revealPhase, traced when it changes.
void SetRevealPhase(uint16_t phase);
