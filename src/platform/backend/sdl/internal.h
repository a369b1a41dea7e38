// State shared by the sdl backend's files: the surfaces and their SDL windows, the Xlib
// connection of our own, and the queue of translated events.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

// Xlib's None would otherwise replace an enumerator of the driver table.
#pragma push_macro("None")
#undef None
#include "platform/backend/driver.h"
#pragma pop_macro("None")

struct _XDisplay;
struct _XImage;
struct SDL_SysWMmsg;

namespace win::sdl {

struct SurfaceState {
  SDL_Window* window = nullptr;
  uint32_t flags = 0;  // backend::SurfaceFlags
  bool visible = false;
  // Something has been shown from the framebuffer: before that it holds nothing worth showing.
  bool presented = false;
  // Places the layer put the window at (SDL's coordinates) whose move events may still come;
  // a move to any other place was made by someone else, a window manager.
  std::deque<std::pair<int, int>> placed;
};

struct State {
  _XDisplay* x = nullptr;  // our own connection: capture and screen facts, never SDL's
  int screenX = 0, screenY = 0, screenWidth = 640, screenHeight = 480;
  int dpiX = 96, dpiY = 96;
  std::map<backend::SurfaceId, SurfaceState> surfaces;
  backend::SurfaceId nextSurface = 1;
  backend::SurfaceId grabbed = 0;  // the surface that takes all input
  // While the grab holds every pointer move reaches us as an event, so the position of the
  // last one is the pointer's; false after a warp until the server is asked again.
  bool pointerKnown = false;
  int pointerX = 0, pointerY = 0;  // root coordinates
  // The window we last gave the focus to, until X reports it there (SDL window id; 0: none).
  // Focus events before that are the echoes of earlier requests and are not passed on.
  uint32_t focusAsked = 0;
  uint32_t focusAskedAt = 0;
  SDL_Cursor* waitCursor = nullptr;
  bool waitWanted = false;  // the layer asked for the hourglass
};
extern State state;

SurfaceState* FindSurface(backend::SurfaceId id);
backend::SurfaceId SurfaceOfWindow(uint32_t sdlWindowId);

// --- video.cpp ---
bool OpenVideo(std::string* reason);
void CloseVideo();
void ScreenSize(int* width, int* height);
void ScreenDpi(int* dpiX, int* dpiY);
backend::SurfaceId CreateSurface(int x, int y, int width, int height, uint32_t flags,
                                 const char* title);
void DestroySurface(backend::SurfaceId id);
void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height);
void ShowSurface(backend::SurfaceId id, bool visible);
void RaiseSurface(backend::SurfaceId id);
void LowerSurface(backend::SurfaceId id);
void GrabInput(backend::SurfaceId id);
// False for a focus change that only echoes the way to a focus we asked for ourselves.
bool FocusEventCounts(uint32_t sdlWindowId, bool gained);
void GetCursorPos(int* x, int* y);
void SetCursorPos(int x, int y);
// A pointer event at these root coordinates has been taken from SDL.
void PointerSeenAt(int rootX, int rootY);
void ShowCursor(bool visible);
void WaitCursor(bool on);

// Makes the surface's X window again after another client destroyed it: the same place,
// size and kind, shown, with the focus. False when it cannot be made.
bool RemakeSurfaceWindow(backend::SurfaceId id);

// --- lock.cpp ---
// Installed on SDL's connection at start: events that other clients send are dropped before
// SDL sees them.
void FilterSentEvents(_XDisplay* sdlDisplay);
// Grabs keyboard and pointer for the surface before its window is shown, waiting a while for
// another client to let go; when it will not, ends the process in one line with status 1.
void HoldInput(backend::SurfaceId id);
// The window has been mapped: SDL learns where the pointer is.
void LockShown();
void ReleaseInput();
// Reads our connection while the lock holds: input goes on to SDL, the window is restored.
// True when input was handed on.
bool PumpLock();
// Events already read from our connection and not yet taken.
bool LockPending();
// With the lock held: what was asked of the server is sent, and neither connection holds an
// event already read, nor has the lock anything to put right.
bool LockIdle();
// The descriptors of our connection and SDL's while the lock holds; false when it does not.
bool LockConnections(int* ours, int* sdls);
// A new framebuffer (after a change of size) starts black, inside and outside the layer's
// pixels, until the layer has shown them again.
void BlackenWindow(backend::SurfaceId id);
backend::SurfaceId LockedSurface();

// --- framebuffer.cpp ---
void PresentSurface(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                    int height, const backend::PresentRect* rects, int count);
// Makes the window's framebuffer now and maps its pages in the background, so that the first
// present (a whole screenful) need not fault them in one by one.
void PrepareFramebuffer(SDL_Window* window);
// Shows the whole window again from its framebuffer (after X lost what it showed).
void Reshow(backend::SurfaceId id);

// --- popup.cpp ---
// Shows the rectangles of a popup without a caption straight from the layer's pixels; false
// when the surface is not one shown that way (the framebuffer is used then).
bool PresentPopup(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                  int height, const backend::PresentRect* rects, int count);
// True for a surface shown that way: it has no framebuffer to show again, and the layer keeps
// no pixels for it (the driver's keepsNoPixels); what X loses of it the window paints anew.
bool PresentsItself(backend::SurfaceId id);
// The surface's window goes (or is made anew).
void ForgetPopup(backend::SurfaceId id);

// --- pace.cpp ---
// Frames per second of the display (the fastest of several); 60 when it cannot be told.
int RefreshRate();
bool SleepUntil(uint32_t deadline);
// A frame has been shown (counted for measurements, see pace.cpp).
void CountFrame();

// --- capture.cpp ---
// Begins taking the desktop's image on a thread and a connection of its own, so that it is
// ready by the time the layer asks; called once the display is known to open.
void StartCapture();
// Waits for a capture still under way and drops it, and the segment kept for the first frame.
void FinishCapture();
bool CaptureDesktop(uint32_t* pixels, int width, int height);
// Runs `call` with the X errors of `d` noted instead of reported; false when one came.
bool WithoutXErrors(_XDisplay* d, const std::function<bool()>& call);
// Shows the rectangles of the window through the capture's shared memory, which the X server
// has already mapped: once, for the first frame. `meanwhile` runs while the server takes the
// frame in. False when it did not show them (the caller presents; `meanwhile` may have run).
bool PresentThroughCapture(SDL_Window* window, const uint32_t* pixels, int stride,
                           const SDL_Rect* rects, int count,
                           const std::function<void()>& meanwhile);

// The capture's segment, still attached on its own connection, with the image that shows it.
struct CaptureSegment {
  _XDisplay* owner = nullptr;
  _XImage* image = nullptr;
  std::shared_ptr<void> info;  // the segment's XShmSegmentInfo, which the image points to
};
// Hands over the capture's segment when it is a screenful of this size, not yet shown; the
// taker then owns the connection and the segment.
bool TakeCaptureSegment(int width, int height, CaptureSegment* segment);
// Errors of requests on this connection are of no interest (a window gone under a frame).
void IgnoreXErrorsOf(_XDisplay* d);

// --- background.cpp ---
// Runs `work` (closing a connection, detaching shared memory) on a thread of its own.
void InBackground(std::function<void()> work);
// Waits a while for the work still running, before the process ends.
void AwaitBackground();

// --- shared_image.cpp ---
// Shows the rectangles of the saver's window from an image in shared memory of its own,
// without waiting for the server; false when the surface is not shown that way (SDL's
// framebuffer shows it then). The rectangles lie inside the surface.
bool PresentShared(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                   int height, const SDL_Rect* rects, int count);
// Whether the saver's window is likely to be shown that way (its framebuffer need not be made
// ahead).
bool SharedLikely();
// Shows the whole window again from the image; false when it has none.
bool ReshowShared(backend::SurfaceId id);
// Shows the window black; false when it has no image.
bool BlackenShared(backend::SurfaceId id);
// The surface's window goes (or is made anew).
void ForgetShared(backend::SurfaceId id);

// --- large_blocks.cpp ---
// Maps `count` blocks of `bytes` ahead, on a thread of their own, for the first large
// allocations to take (the screen-sized buffers of the start).
void ReserveLargeBlocks(size_t bytes, int count);
// Start-up is over: blocks made ahead and not taken are given back.
void ReleaseSpareBlocks();

// --- events.cpp ---
bool PollEvent(backend::Event* event);
// Whether a translated event waits to be taken.
bool InputPending();
// The layer is asked to show the whole surface again.
void AskRepaint(backend::SurfaceId id);
void WaitEvent(bool hasDeadline, uint32_t deadline);
uint32_t Ticks();
// The virtual-key code of a key; 0xFF for a key the platform has no code for.
uint32_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode);

// --- audio.cpp ---
bool PlayPcm(const int16_t* samples, uint32_t frames, const char* name);
void StopPcm();

}  // namespace win::sdl
