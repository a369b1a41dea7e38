// The saver window's procedure and the step cycle its timer drives.
#pragma once

#include <cstdint>

#include "platform/win.h"

constexpr win::UINT kStepTimer = 200;
constexpr win::UINT kStepPeriod = 50;
constexpr win::DWORD kPauseMilliseconds = 2000;  // a finished picture stays longer than this
constexpr int kRecentPictures = 5;

// --- module state of the cycle ---
extern uint8_t cycleState;  // 0 moving, 1 pause, 2 darkening
extern win::DWORD pauseStart;
extern win::UINT timerId;
extern win::RECT recentPictures[kRecentPictures];  // entry 0 the newest
extern win::HGLOBAL moveListBlock;

win::LRESULT SCREENSAVERPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);
void StepCycle(win::HWND window);
void SyncPlannedCells();
void StopAnimation(win::HWND window);
