// The slide animation: one planned move, the tile sliding into the hole pixel by pixel behind a
// black line that wipes the strip it uncovers.
#pragma once

#include <cstdint>

#include "platform/win.h"

// --- module state of the slide ---
extern uint16_t slidingTile;  // 0 while no move is under way
extern uint16_t slideDirection;
extern uint16_t slideX;
extern uint16_t slideY;
extern uint16_t holeX;
extern uint16_t holeY;

// Shows the next planned move: 1 after a move, 0 when the pass has none left, -1 when a device
// context could not be had (the animation has then been stopped).
int SlideNextTile(win::HWND window);
