// The headless backend: a discrete-event simulator of a screen, a clock and a user.
// Time stands still while the program works and jumps to the next timer, scripted input or
// frame when the program waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/driver.h"

namespace win::headless {

struct ScriptEvent {
  uint32_t at;  // milliseconds since the run's start
  backend::Event event;
};

struct Config {
  int width = 640;
  int height = 480;
  int dpiX = 96;
  int dpiY = 96;
  std::vector<uint32_t> desktop;  // width*height 0x00RRGGBB; empty: the built-in desktop
  uint32_t clockStart = 0;        // the tick count at the run's start
  std::vector<ScriptEvent> input;
  bool hasEnd = true;
  uint32_t runFor = 10000;  // the run ends after this much virtual time
  std::string framesDir;    // empty: no frames
  uint32_t frameEvery = 0;  // 0: at start and at the end only
  bool audioDevice = true;  // false: playback reports no device
  // Frames per second of a display whose time the clock keeps while a drawing is paced;
  // 0: drawing goes as fast as it can, in no time.
  int refreshRate = 0;
  // Popups without a caption keep no pixels in the layer, as on a window system that shows
  // them straight from each present (the real display's picture windows): what a surface
  // shows is still kept here, so frames are made the same way.
  bool popupsKeepNoPixels = false;
  // Called after each present with what the surface shows now, for tests that look at every
  // frame shown.
  void (*presented)(backend::SurfaceId surface, const uint32_t* shown, int width,
                    int height) = nullptr;
  // Called whenever the program waits with no input pending, before time moves on: a driver of
  // input that looks at the program before it acts (a monkey test) gives its next events with
  // AddInput. Null: the run follows the script alone.
  void (*onWait)(uint32_t elapsed) = nullptr;
};

struct SoundRecord {
  uint32_t at;  // ms since start
  std::string name;
  uint32_t frames;
  bool cutOff = false;  // a later sound or a stop ended it early
};

// Installs the headless driver with a fresh state.
void Install(const Config& config);
// Adds input during a run, at its time or, if that has passed, at once (after what was given).
void AddInput(const ScriptEvent& event);
uint32_t Elapsed();
// The screen as the user would see it now: the desktop and every shown surface in z-order.
std::vector<uint32_t> Screenshot(int* width, int* height);
// True when the run ended because its time ran out (not by the program's own exit).
bool TimeRanOut();
// True when the run ended because the program waited with nothing left to wait for.
bool RanIdle();
const std::vector<SoundRecord>& Sounds();
// What a window system does when it loses what a surface showed (another window passed over
// it): the surface shows `color` there, and a Repaint is reported for it.
void LoseShown(backend::SurfaceId surface, uint32_t color);
bool CursorVisible();
bool WaitCursorShown();
backend::SurfaceId GrabbedSurface();
// Parses one line of an input script: "MS key NAME", "MS text UTF-8", "MS move X Y",
// "MS click X Y [left|right|middle]" (with held modifiers: "shift+left"), "MS close X Y" (a window manager's Close for the window
// at X Y), "MS focus-lost", "MS focus-gained"; "MS key alt+ö" types a letter outside ASCII with
// its modifiers. Two clicks within the double-click time make a double click. Appends its events; false
// with a reason when malformed.
bool ParseScriptLine(const std::string& line, std::vector<ScriptEvent>* out, std::string* error);
// A virtual-key code for a key name ("Escape", "F1", "a", "alt+F4", "0x41"); 0 when unknown.
uint32_t KeyCodeFromName(const std::string& name, uint8_t* modifiers);

// The built-in desktop: a teal background, a few window-like shapes and some text-like lines.
std::vector<uint32_t> BuiltInDesktop(int width, int height);

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
// A desktop image: .png, or a bitmap file.
bool ReadImage(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace win::headless
