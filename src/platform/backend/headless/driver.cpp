// The headless driver's slots: screen, surfaces, the virtual clock, scripted input, audio record.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <map>

#include "platform/backend/headless/headless.h"

namespace win::headless {
namespace {

// shown holds width*height pixels, row after row without padding. Create and Move resize it
// together with width and height, because Present and Screenshot compute their indexes from those.
struct SurfaceState {
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t flags = 0;
  bool visible = false;
  std::vector<uint32_t> shown;  // what has been presented
};

struct State {
  Config config;
  uint32_t elapsed = 0;
  // Index of the first scripted event not yet queued; it only moves forward, so config.input must
  // stay sorted by time.
  size_t nextInput = 0;
  std::deque<backend::Event> pending;
  std::map<backend::SurfaceId, SurfaceState> surfaces;
  std::vector<backend::SurfaceId> order;  // top first
  backend::SurfaceId nextSurface = 1;
  int cursorX = 0, cursorY = 0;
  bool cursorVisible = true;
  bool waitCursor = false;
  backend::SurfaceId grabbed = 0;
  bool startFrameTaken = false;
  uint64_t nextFrame = 0;  // wider than the clock, so the frame after the last one fits
  bool ended = false;
  bool timeRanOut = false;
  bool ranIdle = false;
  std::vector<SoundRecord> sounds;
};
// One instance serves the whole process; Install replaces it, which also resets the clock, the
// surface ids and the sound record.
State s;

// The name carries the virtual time, padded with zeros to at least eight digits so that files sort
// by time: at 1500 ms it is frame-00001500.png.
void WriteFrame() {
  if (s.config.framesDir.empty()) return;
  char name[64];
  snprintf(name, sizeof name, "/frame-%08u.png", s.elapsed);
  int w, h;
  std::vector<uint32_t> shot = Screenshot(&w, &h);
  WritePng(s.config.framesDir + name, shot, w, h);
}

// Only the first call counts: it fixes the reason, writes the final frame and queues Quit behind
// the events already pending. After that Wait returns at once, so the clock stands still.
void End(bool ranOut) {
  if (s.ended) return;
  s.ended = true;
  s.timeRanOut = ranOut;
  s.ranIdle = !ranOut;
  WriteFrame();
  backend::Event e;
  e.type = backend::EventType::Quit;
  s.pending.push_back(e);
}

// Queues the scripted events whose time has come, in order, and stops at the first later one.
void DeliverDueInput() {
  while (s.nextInput < s.config.input.size() && s.config.input[s.nextInput].at <= s.elapsed) {
    s.pending.push_back(s.config.input[s.nextInput].event);
    ++s.nextInput;
  }
}

// Moves virtual time to `target`, writing the frames that fall on the way.
void AdvanceTo(uint32_t target) {
  if (s.config.frameEvery > 0) {
    // In a run with an end, a frame due exactly at runFor is left to End, which writes the final
    // one. With frameEvery 100, elapsed 250 and target 420, frames are written at 300 and 400, and
    // nextFrame stops at 500.
    while (s.nextFrame <= target && (!s.config.hasEnd || s.nextFrame < s.config.runFor)) {
      if (s.nextFrame > s.elapsed) {
        s.elapsed = static_cast<uint32_t>(s.nextFrame);
        WriteFrame();
      }
      s.nextFrame += s.config.frameEvery;
    }
  }
  // The clock never runs backwards, even for a target already passed.
  s.elapsed = std::max(s.elapsed, target);
}

void ScreenSize(int* w, int* h) {
  *w = s.config.width, *h = s.config.height;
}
void ScreenDpi(int* x, int* y) {
  *x = s.config.dpiX, *y = s.config.dpiY;
}

bool Capture(uint32_t* pixels, int w, int h) {
  const std::vector<uint32_t>& d = s.config.desktop;
  // The copy below writes the whole desktop, so its pixel count must equal what the caller asked
  // for.
  if (d.size() != static_cast<size_t>(w) * h) return false;
  std::copy(d.begin(), d.end(), pixels);
  return true;
}

// The surface starts hidden and black, and the title is not used; Screenshot leaves it out until
// Show makes it visible.
backend::SurfaceId Create(int x, int y, int w, int h, uint32_t flags, const char*) {
  backend::SurfaceId id = s.nextSurface++;
  SurfaceState st;
  st.x = x, st.y = y, st.width = w, st.height = h, st.flags = flags;
  st.shown.assign(static_cast<size_t>(w) * h, 0);
  s.surfaces[id] = st;
  auto it = s.order.begin();
  // A topmost surface goes to the very front, another one just below the leading topmost ones:
  // with T1, T2, A in order, a plain surface lands between T2 and A.
  if (!(flags & backend::SurfaceTopmost))
    while (it != s.order.end() && (s.surfaces[*it].flags & backend::SurfaceTopmost)) ++it;
  s.order.insert(it, id);
  return id;
}

void Destroy(backend::SurfaceId id) {
  s.surfaces.erase(id);
  std::erase(s.order, id);
  // Without this, Poll would go on stamping events with the id of a surface that is gone.
  if (s.grabbed == id) s.grabbed = 0;
}

void Move(backend::SurfaceId id, int x, int y, int w, int h) {
  auto it = s.surfaces.find(id);
  if (it == s.surfaces.end()) return;
  SurfaceState& st = it->second;
  // A change of size discards the presented pixels and leaves black until the next Present; a move
  // alone keeps them.
  if (w != st.width || h != st.height) st.shown.assign(static_cast<size_t>(w) * h, 0);
  st.x = x, st.y = y, st.width = w, st.height = h;
}

void Show(backend::SurfaceId id, bool visible) {
  auto it = s.surfaces.find(id);
  if (it == s.surfaces.end()) return;
  it->second.visible = visible;
  // Showing a surface with SurfaceGrab takes the input without a separate call to Grab.
  if (visible && (it->second.flags & backend::SurfaceGrab)) s.grabbed = id;
}

void Raise(backend::SurfaceId id) {
  // Indexing s.surfaces with an unknown id below would create an empty entry for it.
  if (!s.surfaces.count(id)) return;
  std::erase(s.order, id);
  auto it = s.order.begin();
  if (!(s.surfaces[id].flags & backend::SurfaceTopmost))
    while (it != s.order.end() && (s.surfaces[*it].flags & backend::SurfaceTopmost)) ++it;
  s.order.insert(it, id);
}

void Lower(backend::SurfaceId id) {
  if (!s.surfaces.count(id)) return;
  std::erase(s.order, id);
  // The end of order is the bottom, which Screenshot paints first.
  s.order.push_back(id);
}

void Present(backend::SurfaceId id, const uint32_t* pixels, int stride, int w, int h,
             const backend::PresentRect* rects, int count) {
  auto it = s.surfaces.find(id);
  if (it == s.surfaces.end()) return;
  SurfaceState& st = it->second;
  if (w != st.width || h != st.height) return;
  for (int k = 0; k < count; ++k) {
    const backend::PresentRect& r = rects[k];
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(w, r.x + r.w), y1 = std::min(h, r.y + r.h);
    for (int y = y0; y < y1; ++y)
      std::copy(pixels + static_cast<size_t>(y) * stride + x0,
                pixels + static_cast<size_t>(y) * stride + x1,
                st.shown.begin() + static_cast<size_t>(y) * w + x0);
  }
  if (s.config.presented) s.config.presented(id, st.shown.data(), w, h);
}

bool KeepsNoPixels(backend::SurfaceId id) {
  auto it = s.surfaces.find(id);
  return s.config.popupsKeepNoPixels && it != s.surfaces.end() &&
         (it->second.flags & backend::SurfacePopup) && !(it->second.flags & backend::SurfaceGrab);
}

int RefreshRate() {
  return s.config.refreshRate;
}

// Paced drawing takes the time it would take on a display: frames that fall on the way show
// what was presented before them. Scripted input cuts the wait short when it comes; time stops
// at the run's end.
bool SleepUntil(uint32_t deadline) {
  if (s.ended) return true;
  DeliverDueInput();
  if (!s.pending.empty()) return false;
  const int32_t until = static_cast<int32_t>(deadline - (s.config.clockStart + s.elapsed));
  if (until <= 0) return true;
  const uint64_t end = s.config.hasEnd ? s.config.runFor : UINT32_MAX;
  const uint64_t target = std::min<uint64_t>(uint64_t(s.elapsed) + until, end);
  if (s.nextInput < s.config.input.size() && s.config.input[s.nextInput].at < target) {
    AdvanceTo(s.config.input[s.nextInput].at);
    DeliverDueInput();
    return false;
  }
  AdvanceTo(static_cast<uint32_t>(target));
  return true;
}

// The shown surface on top at a point of the screen, 0 for none.
backend::SurfaceId SurfaceAt(int x, int y) {
  for (backend::SurfaceId id : s.order) {
    const SurfaceState& st = s.surfaces[id];
    if (st.visible && x >= st.x && x < st.x + st.width && y >= st.y && y < st.y + st.height)
      return id;
  }
  return 0;
}

bool Poll(backend::Event* e) {
  DeliverDueInput();
  if (s.pending.empty()) return false;
  *e = s.pending.front();
  s.pending.pop_front();
  // A scripted Close names its window by a point on it.
  if (e->type == backend::EventType::Close && !e->surface) e->surface = SurfaceAt(e->x, e->y);
  // The pointer is where the script put it by the time its event is read.
  if (e->type == backend::EventType::MouseMove || e->type == backend::EventType::ButtonDown ||
      e->type == backend::EventType::ButtonUp) {
    s.cursorX = std::clamp(e->x, 0, s.config.width - 1);
    s.cursorY = std::clamp(e->y, 0, s.config.height - 1);
  }
  if (s.grabbed) e->surface = s.grabbed;
  return true;
}

void Wait(bool hasDeadline, uint32_t deadline) {
  if (s.ended) return;
  if (!s.startFrameTaken) {
    s.startFrameTaken = true;
    WriteFrame();
    if (s.config.frameEvery > 0) s.nextFrame = s.config.frameEvery;
  }
  DeliverDueInput();
  if (!s.pending.empty()) return;
  if (s.config.onWait) {
    s.config.onWait(s.elapsed);
    DeliverDueInput();
    if (!s.pending.empty()) return;
  }
  uint64_t now = s.elapsed;
  uint64_t target = UINT64_MAX;
  if (hasDeadline) {
    uint32_t ticksNow = s.config.clockStart + s.elapsed;
    int32_t until = static_cast<int32_t>(deadline - ticksNow);
    target = now + static_cast<uint64_t>(std::max(until, 0));
  }
  if (s.nextInput < s.config.input.size())
    target = std::min<uint64_t>(target, s.config.input[s.nextInput].at);
  if (target == UINT64_MAX) {
    fprintf(stderr, "bildsvep-headless: the program waits with no timer and no input left\n");
    End(false);
    return;
  }
  // Virtual time is a 32-bit count of milliseconds; a run without an end stops at its last.
  const uint64_t end = s.config.hasEnd ? s.config.runFor : UINT32_MAX;
  if (target > end) {
    AdvanceTo(static_cast<uint32_t>(end));
    End(true);
    return;
  }
  AdvanceTo(static_cast<uint32_t>(target));
  DeliverDueInput();
}

void GetCursor(int* x, int* y) {
  *x = s.cursorX, *y = s.cursorY;
}
void SetCursor(int x, int y) {
  s.cursorX = std::clamp(x, 0, s.config.width - 1);
  s.cursorY = std::clamp(y, 0, s.config.height - 1);
}
void ShowCursorSlot(bool v) {
  s.cursorVisible = v;
}
void WaitCursorSlot(bool v) {
  s.waitCursor = v;
}
void Grab(backend::SurfaceId id) {
  s.grabbed = id;
}
uint32_t Ticks() {
  // The 32-bit sum wraps like a real tick count: with clockStart 0xFFFFFF00 it returns to 0 after
  // 256 ms.
  return s.config.clockStart + s.elapsed;
}

bool Play(const int16_t*, uint32_t frames, const char* name) {
  if (!s.config.audioDevice) return false;
  if (!s.sounds.empty()) {
    SoundRecord& last = s.sounds.back();
    // A sound lasts frames * 1000 / 44100 ms, computed in 64 bits so that long sounds do not
    // overflow. One of 88200 frames started at 500 ends at 2500, so another at 2000 marks it as
    // cut off.
    if (s.elapsed < last.at + last.frames * 1000ull / 44100) last.cutOff = true;
  }
  s.sounds.push_back(SoundRecord{s.elapsed, name ? name : "", frames, false});
  return true;
}

void Stop() {
  if (s.sounds.empty()) return;
  // Checking the last record is enough: an earlier one had either finished or been marked when its
  // successor started.
  SoundRecord& last = s.sounds.back();
  if (s.elapsed < last.at + last.frames * 1000ull / 44100) last.cutOff = true;
}

}  // namespace

void Install(const Config& config) {
  s = State{};
  s.config = config;
  if (s.config.desktop.size() != static_cast<size_t>(config.width) * config.height)
    s.config.desktop = BuiltInDesktop(config.width, config.height);
  s.cursorX = config.width / 2;
  s.cursorY = config.height / 2;
  std::stable_sort(s.config.input.begin(), s.config.input.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  backend::Driver d{};
  d.name = "headless";
  d.screenSize = ScreenSize;
  d.screenDpi = ScreenDpi;
  d.captureDesktop = Capture;
  d.createSurface = Create;
  d.destroySurface = Destroy;
  d.moveSurface = Move;
  d.showSurface = Show;
  d.raiseSurface = Raise;
  d.lowerSurface = Lower;
  d.presentSurface = Present;
  d.keepsNoPixels = KeepsNoPixels;
  d.refreshRate = RefreshRate;
  d.sleepUntil = SleepUntil;
  d.pollEvent = Poll;
  d.waitEvent = Wait;
  d.getCursorPos = GetCursor;
  d.setCursorPos = SetCursor;
  d.showCursor = ShowCursorSlot;
  d.waitCursor = WaitCursorSlot;
  d.grabInput = Grab;
  d.ticks = Ticks;
  d.playPcm = Play;
  d.stopPcm = Stop;
  backend::SetDriver(d);
}

void AddInput(const ScriptEvent& event) {
  std::vector<ScriptEvent>& input = s.config.input;
  // What has been delivered goes, so that an hour of input costs no more than a minute.
  if (s.nextInput > 4096) {
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(s.nextInput));
    s.nextInput = 0;
  }
  ScriptEvent e = event;
  e.at = std::max(e.at, input.empty() ? s.elapsed : std::max(s.elapsed, input.back().at));
  input.push_back(e);
}

uint32_t Elapsed() {
  return s.elapsed;
}

std::vector<uint32_t> Screenshot(int* width, int* height) {
  *width = s.config.width;
  *height = s.config.height;
  std::vector<uint32_t> out = s.config.desktop;
  // order is top first, so walking it backwards paints the lowest surface first and lets higher
  // ones cover it. The cursor is not drawn.
  for (auto it = s.order.rbegin(); it != s.order.rend(); ++it) {
    const SurfaceState& st = s.surfaces[*it];
    if (!st.visible) continue;
    for (int y = 0; y < st.height; ++y) {
      int sy = st.y + y;
      if (sy < 0 || sy >= s.config.height) continue;
      for (int x = 0; x < st.width; ++x) {
        int sx = st.x + x;
        if (sx >= 0 && sx < s.config.width)
          out[static_cast<size_t>(sy) * s.config.width + sx] =
              st.shown[static_cast<size_t>(y) * st.width + x];
      }
    }
  }
  return out;
}

void LoseShown(backend::SurfaceId id, uint32_t color) {
  auto it = s.surfaces.find(id);
  if (it == s.surfaces.end()) return;
  std::fill(it->second.shown.begin(), it->second.shown.end(), color);
  backend::Event e;
  e.type = backend::EventType::Repaint;
  e.surface = id;
  s.pending.push_back(e);
}

bool TimeRanOut() {
  return s.timeRanOut;
}
bool RanIdle() {
  return s.ranIdle;
}
// The reference points into the shared state, so later sounds appear in it and Install empties it.
const std::vector<SoundRecord>& Sounds() {
  return s.sounds;
}
bool CursorVisible() {
  return s.cursorVisible;
}
bool WaitCursorShown() {
  return s.waitCursor;
}
backend::SurfaceId GrabbedSurface() {
  return s.grabbed;
}

}  // namespace win::headless
