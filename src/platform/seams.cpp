/*
 * Holds process-wide switches and counters that tests set and the platform layer consults. Armed
 * failures sit in a map that ShouldFail counts down, so FailCall must come before the calls it is
 * meant to hit. A TraceEvent grows one JSON line through chained calls and hands it to the sink on
 * Emit; with no sink set at construction, each step returns at once. CheckCopy compares a window's
 * pixels with a bitmap, adds to the shared counts and reports a difference through the same trace.
 * The state is plain globals with no locking.
 */
#include "platform/seams.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/gdi/internal.h"
#include "platform/internal/live.h"

namespace win::seam {
namespace {

struct Failure {
  int callsLeft;  // the call that brings this to 0 fails
};
// The transparent comparison lets ShouldFail look up a string_view without building a string on
// each call.
std::map<std::string, Failure, std::less<>> failures;
TraceSink traceSink = nullptr;
uint32_t runStart = 0;
bool copyCheck = false;
CopyCheckCounts copyChecks;

void AppendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

void FailCall(std::string_view operation, int nth) {
  // A zero or negative count is ignored and leaves an earlier setting for the operation in place.
  if (nth <= 0) return;
  failures[std::string(operation)] = Failure{nth};
}

void ClearFailures() {
  failures.clear();
}

// Counts one call of the operation. After FailCall("GetDC", 2) the first call takes the count to 1
// and passes, the second takes it to 0, removes the entry and fails, and later calls pass again.
bool ShouldFail(std::string_view operation) {
  if (failures.empty()) return false;
  auto it = failures.find(operation);
  if (it == failures.end()) return false;
  if (--it->second.callsLeft == 0) {
    failures.erase(it);
    return true;
  }
  return false;
}

LiveCounts Live() {
  return internal::live;
}

std::string LiveCountsJson(const LiveCounts& c) {
  char buf[256];
  snprintf(buf, sizeof buf,
           "{\"gdiObjects\":%d,\"deviceContexts\":%d,\"memoryBlocks\":%d,\"windows\":%d,"
           "\"timers\":%d,\"procInstances\":%d,\"hooks\":%d,\"files\":%d}",
           c.gdiObjects, c.deviceContexts, c.memoryBlocks, c.windows, c.timers, c.procInstances,
           c.hooks, c.files);
  return buf;
}

void SetTraceSink(TraceSink sink) {
  traceSink = sink;
}
bool TraceEnabled() {
  return traceSink != nullptr;
}
void SetRunStart(uint32_t ticks) {
  runStart = ticks;
}
uint32_t RunStart() {
  return runStart;
}

void EnableCopyCheck(bool on) {
  copyCheck = on;
}
bool CopyCheckEnabled() {
  return copyCheck;
}
CopyCheckCounts CopyChecks() {
  return copyChecks;
}

void CheckCopy(HWND window, HBITMAP copy, const RECT* area) {
  ++copyChecks.checks;
  gdi::Bitmap* bitmap = gdi::FindBitmap(copy);
  gdi::Target t;
  if (!bitmap || !user::WindowTarget(window, true, &t)) {
    ++copyChecks.mismatches;
    TraceEvent("copy-mismatch").Str("reason", bitmap ? "no window" : "no bitmap").Emit();
    return;
  }
  RECT r{0, 0, bitmap->width, bitmap->height};
  if (area) IntersectRect(&r, &r, area);
  // Only what the window can show: its client area within its surface.
  RECT shown = t.clip;
  // The clip is in surface coordinates. Taking off the origin gives client coordinates: with
  // originX 10, a clip from 10 to 110 becomes 0 to 100.
  OffsetRect(&shown, -t.originX, -t.originY);
  IntersectRect(&r, &r, &shown);
  for (int y = r.top; y < r.bottom; ++y) {
    // The row pointer already includes the window's origin, so w[x] and b[x] name the same client
    // pixel.
    const uint32_t* w = t.pixels + static_cast<size_t>(y + t.originY) * t.stride + t.originX;
    const uint32_t* b = bitmap->pixels.data() + static_cast<size_t>(y) * bitmap->width;
    // Whole rows are compared first, at 4 bytes a pixel; only a row that differs is searched pixel
    // by pixel.
    if (std::memcmp(w + r.left, b + r.left, static_cast<size_t>(r.right - r.left) * 4) == 0)
      continue;
    for (int x = r.left; x < r.right; ++x) {
      if (w[x] == b[x]) continue;
      ++copyChecks.mismatches;
      TraceEvent("copy-mismatch").Pair("at", x, y).Int("window", w[x]).Int("copy", b[x]).Emit();
      // Stopping here means one call adds at most one mismatch, however many pixels differ.
      return;
    }
  }
}

TraceEvent::TraceEvent(const char* name) : enabled_(traceSink != nullptr) {
  if (!enabled_) return;
  // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps once during
  // the run.
  uint32_t t = internal::NowTicks() - runStart;
  line_ = "{\"t\":" + std::to_string(t) + ",\"event\":";
  AppendEscaped(line_, name);
}

TraceEvent& TraceEvent::Int(const char* key, long long value) {
  if (!enabled_) return *this;
  line_ += ',';
  AppendEscaped(line_, key);
  line_ += ':' + std::to_string(value);
  return *this;
}

TraceEvent& TraceEvent::Bool(const char* key, bool value) {
  if (!enabled_) return *this;
  line_ += ',';
  AppendEscaped(line_, key);
  line_ += value ? ":true" : ":false";
  return *this;
}

TraceEvent& TraceEvent::Str(const char* key, std::string_view value) {
  if (!enabled_) return *this;
  line_ += ',';
  AppendEscaped(line_, key);
  line_ += ':';
  AppendEscaped(line_, value);
  return *this;
}

TraceEvent& TraceEvent::Pair(const char* key, long long a, long long b) {
  if (!enabled_) return *this;
  line_ += ',';
  AppendEscaped(line_, key);
  line_ += ":[" + std::to_string(a) + ',' + std::to_string(b) + ']';
  return *this;
}

TraceEvent& TraceEvent::Null(const char* key) {
  if (!enabled_) return *this;
  line_ += ',';
  AppendEscaped(line_, key);
  line_ += ":null";
  return *this;
}

void TraceEvent::Emit() {
  // The sink is tested again because it may have been removed since the event was constructed.
  if (!enabled_ || !traceSink) return;
  line_ += '}';
  traceSink(line_);
  // Ends the event: a second Emit, or a field added later, does nothing.
  enabled_ = false;
}

}  // namespace win::seam
