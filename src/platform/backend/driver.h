// The one seam between the platform layer and a display backend: a table of operations.
// The layer owns every pixel (32-bit 0x00RRGGBB surfaces); a backend only shows them, reports
// input, keeps time and plays sound. (A surface the backend shows straight from each present
// may ask the layer to keep none of its pixels between presents: keepsNoPixels.) A null slot
// is filled with a do-nothing default.
#pragma once

#include <cstdint>

namespace win::backend {

using SurfaceId = uint32_t;  // 0 is none

enum class EventType : uint8_t {
  None,
  KeyDown,     // vk, repeat
  KeyUp,       // vk
  Text,        // text: one UTF-8 character; modifiers
  MouseMove,   // x, y (screen)
  ButtonDown,  // x, y, button (the layer counts double clicks itself)
  ButtonUp,    // x, y, button
  Close,       // surface: the user (or a window manager) asked to close it
  Moved,       // surface, x, y (screen): the window system put it there (a window manager)
  FocusGained,
  FocusLost,
  Repaint,  // surface: what its window showed is gone (a new size); show it whole again
  Quit,  // the backend ends the session (window system gone, or the run's time is up)
};

enum Button : uint8_t { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 3 };

// Modifier state carried with key and button events.
enum Modifier : uint8_t { ModShift = 1, ModControl = 2, ModAlt = 4 };

struct Event {
  EventType type = EventType::None;
  SurfaceId surface = 0;
  uint32_t vk = 0;
  uint8_t modifiers = 0;
  uint8_t button = 0;
  bool repeat = false;
  int32_t x = 0;
  int32_t y = 0;
  char text[8] = {};
};

struct PresentRect {
  int32_t x, y, w, h;
};

enum SurfaceFlags : uint32_t {
  SurfaceTopmost = 1,  // stays above every other window
  SurfacePopup = 2,    // no caption, no task-bar entry
  SurfaceGrab = 4,     // takes keyboard and pointer for itself (the saver window)
};

// The pixels per inch a backend reports: what screens have, with room on both sides.
constexpr int kLowestDpi = 24, kHighestDpi = 960;

struct Driver {
  const char* name;

  // --- screen ---
  // Size of the whole screen in pixels (the union of all displays).
  void (*screenSize)(int* width, int* height);
  // Logical pixels per inch, kLowestDpi to kHighestDpi; 96 when unknown.
  void (*screenDpi)(int* dpiX, int* dpiY);
  // The desktop as it was before this program showed anything: width*height pixels, rows top
  // first. Returns false when it cannot be had (the layer then uses black).
  bool (*captureDesktop)(uint32_t* pixels, int width, int height);

  // --- surfaces: one per top-level window ---
  SurfaceId (*createSurface)(int x, int y, int width, int height, uint32_t flags,
                             const char* title);
  void (*destroySurface)(SurfaceId surface);
  void (*moveSurface)(SurfaceId surface, int x, int y, int width, int height);
  void (*showSurface)(SurfaceId surface, bool visible);
  void (*raiseSurface)(SurfaceId surface);
  void (*lowerSurface)(SurfaceId surface);
  // Shows the given rectangles of the surface's pixels (stride in pixels).
  void (*presentSurface)(SurfaceId surface, const uint32_t* pixels, int stride, int width,
                         int height, const PresentRect* rects, int count);
  // True when the layer need keep none of the surface's pixels once they are presented: the
  // backend puts them on the screen itself and reports whatever the window system loses of
  // them as a Repaint, which the window then paints anew. False: the layer keeps them and
  // presents them again on a Repaint.
  bool (*keepsNoPixels)(SurfaceId surface);

  // --- pace: a drawing shown spread over time, one frame per refresh ---
  // Frames per second the display shows; 0 when drawing is not to be paced (the headless
  // backend draws as fast as it can unless told to keep the display's time).
  int (*refreshRate)();
  // Waits until the tick count reaches deadline or input arrives (it stays pending); false when
  // input cut the wait short. The headless backend moves its clock there.
  bool (*sleepUntil)(uint32_t deadline);

  // --- input ---
  // Takes the next pending event; false when none is pending.
  bool (*pollEvent)(Event* event);
  // Waits until an event is pending or the tick count reaches deadline (a wait with no
  // deadline passes hasDeadline false). The headless backend jumps its clock instead.
  void (*waitEvent)(bool hasDeadline, uint32_t deadline);

  // --- cursor ---
  void (*getCursorPos)(int* x, int* y);
  void (*setCursorPos)(int x, int y);
  void (*showCursor)(bool visible);
  void (*waitCursor)(bool on);

  // --- grab: keyboard and pointer to one surface (0 releases) ---
  void (*grabInput)(SurfaceId surface);

  // --- clock: milliseconds, 32 bits, wrapping ---
  uint32_t (*ticks)();

  // --- audio: interleaved signed 16-bit stereo at 44100 Hz; a new sound cuts off the last ---
  // Returns false when there is no audio device.
  bool (*playPcm)(const int16_t* samples, uint32_t frames, const char* name);
  void (*stopPcm)();
};

// The driver in use; set once by the binary before the program starts.
void SetDriver(const Driver& driver);
const Driver& CurrentDriver();

}  // namespace win::backend
