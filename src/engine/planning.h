// Move planning: the random walk of the hole, planned a pass at a time, for a new picture or for
// the darkening of the finished one.
#pragma once

#include <cstdint>

#include "platform/win.h"

// Directions in which the hole moves; the tile on that side slides the other way into it.
constexpr uint8_t kHoleLeft = 1;
constexpr uint8_t kHoleUp = 2;
constexpr uint8_t kHoleRight = 3;
constexpr uint8_t kHoleDown = 4;

struct MovePlan {
  uint8_t* moveList;  // moveCapacity directions
  uint16_t moveCapacity;
  uint16_t moveCount;     // moves planned for the current pass
  uint16_t nextMove;      // the next move to show
  uint32_t plannedSteps;  // pixels the planned moves slide in all
  uint32_t stepsDone;     // pixels slid so far in the pass
};

// --- module state of the planning ---
extern MovePlan movePlan;

// The size of the move list for a grid: the cube of the mean side, more with fading.
uint16_t MoveCapacity(uint16_t columns, uint16_t rows, uint16_t fade, uint16_t numFade);

void PlanPicturePass(win::HWND window);
void PlanDarkeningPass();
// 0, or the direction that steers the hole at (i, j) towards the first neglected cell.
uint8_t PreferredDirection(uint16_t i, uint16_t j);
// Nonzero when the cell meets the current picture's rectangle.
int HoleInPicture(int u, int v);
// Nonzero when the cell meets one of the newest finished pictures; fewer count as tries grow.
int NearRecentPicture(int u, int v, uint16_t tries);
