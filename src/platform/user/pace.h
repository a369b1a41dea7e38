// Paced drawing, a service of this layer of its own beside the platform's calls. Drawing that
// once went straight to a slow screen took its time, and the user saw every step of it; here a
// drawing made in a known number of steps is shown spread evenly over a given time, one frame
// per refresh of the display, each frame showing it part of the way. Between frames nothing can
// be seen, so the caller brings its drawing up to date only when a frame is due.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace win {

struct FramePace {
  UINT steps = 0;         // the drawing's steps, numbered 1..steps
  UINT milliseconds = 0;  // the time the drawing is spread over
  UINT rate = 0;          // frames per second; 0: not paced
  DWORD start = 0;        // the tick count when the drawing began
  UINT nextFrame = 1;     // the frame to come, counted from the start at the display's rate
  UINT frames = 0;        // frames shown so far
};

// Begins a drawing of `steps` steps to be spread over `milliseconds`. With 0 milliseconds, or on
// a display that sets no pace, it is not paced: it goes as fast as the drawing goes and is shown
// when the message loop next has nothing to do.
void BeginFramePace(FramePace* pace, UINT steps, UINT milliseconds);
// Whether step `step` (1..steps) is the last before a frame: the step that a frame's time falls
// in, the step at which the drawing finds itself late for a frame, and the drawing's last step.
BOOL FrameDue(const FramePace* pace, UINT step);
// Waits for the time of the frame that step `step` is due for and shows what has been drawn
// (every window's drawing, as at idle). Does nothing while not paced. Input that comes during
// the wait ends the pacing: the rest of the drawing goes as fast as it can.
void ShowFrame(FramePace* pace, UINT step);

}  // namespace win
