// The show-now preview: dialog 111 with its pause and count scroll bars, and up to thirty
// picture windows (class "ShowNowWindow") that come and go at random places on the screen.
#pragma once

#include <cstdint>

#include "platform/win.h"

constexpr int kShowNowSlots = 30;
constexpr win::UINT kShowNowTimer = 201;

// One picture window and what it shows; picture 0 means the slot is empty (pausing).
struct ShowNowSlot {
  win::HWND window;
  win::HBITMAP picture;
  win::HPALETTE palette;
  int16_t width = 0;  // the part of the picture drawn: its size, at most the screen's less 2
  int16_t height = 0;
  uint32_t start = 0;     // tick count when the current phase began
  uint32_t duration = 0;  // length of the phase: display time, or the empty slot's pause
};

// --- module state of the preview (one preview at a time) ---
extern win::HWND showNowDialog;  // the preview dialog while it runs
extern win::HWND showNowOwner;   // the configuration dialog, hidden while the preview runs
extern uint16_t showNowSeconds;  // "Sekunder per bild:", 2..300
extern uint16_t showNowCount;    // "Bilder samtidigt:", 1..30
extern ShowNowSlot showNowSlots[kShowNowSlots];

// Runs the preview modally over `configDialog`, whose combo box 1024 and list boxes 1002..1004
// give the current list. The dialog's result (1), or -1 when it could not be run.
int RunShowNow(win::HWND configDialog);

win::BOOL SHOWNOWBOX(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::LRESULT SHOWNOWWNDPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
