/*
 * Keeps the process-wide state through which tests make the layer fail, count its objects and
 * watch what it does. FailCall arms a countdown for an operation name; ShouldFail, asked by that
 * operation, counts it down and disarms it as it fires. A TraceEvent gathers one JSON object in a
 * string, escaping its text on the way, and Emit hands it to the sink. The sink and the run start
 * must be set before an event is built, because the constructor reads both. CheckCopy reports a
 * difference through the counters and through such an event.
 */
#include "platform/seams.h"

#include <algorithm>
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
// Holds only the armed operations. The transparent std::less<> lets ShouldFail look up a
// string_view without building a string.
std::map<std::string, Failure, std::less<>> failures;
TraceSink traceSink = nullptr;
uint32_t runStart = 0;
// CheckCopy does not read this flag; its caller asks CopyCheckEnabled first.
bool copyCheck = false;
CopyCheckCounts copyChecks;

// Each name passed to ShouldFail in the layer; a test holds the two in step.
constexpr std::string_view kFailable[] = {
    "CreateCompatibleBitmap",
    "CreateCompatibleDC",
    "CreateDIBitmap",
    "CreateDIBitmapPart",
    "CreateDialog",
    "CreatePalette",
    "CreatePen",
    "CreateSolidBrush",
    "CreateWindowEx",
    "FindFirst",
    "GetDC",
    "GlobalAlloc",
    "GlobalLock",
    "MakeProcInstance",
    "OpenFile",
    "RegisterClass",
    "RegisterWindowMessage",
    "SetTimer",
    "WritePrivateProfileString",
    "_llseek",
    "_lread",
    "sndPlaySound",
};

// The length of the well-formed UTF-8 character at text[i], 0 when the byte there starts none
// (a stray continuation, an overlong form, a surrogate, past U+10FFFF, or cut short).
size_t Utf8CharacterLength(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those from 0xF5 up only values
  // past U+10FFFF.
  const size_t n = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  // Keeps the lead byte's payload bits: for 0xC3 0x85, n is 2, the mask 0x1F leaves 3, and the
  // loop makes 3 << 6 | 5 = 0xC5.
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (next & 0x3F);
  }
  constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// A JSON string. Settings values are bytes and may not be UTF-8 (a file edited by hand in
// another code page): such a byte becomes the character of its value, so every line parses.
void AppendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const unsigned char u = static_cast<unsigned char>(c);
    const size_t n = Utf8CharacterLength(text, i);
    char buf[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || n == 0) {
      snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  out += '"';
}

}  // namespace

void FailCall(std::string_view operation, int nth) {
  if (nth <= 0) return;
  // Arming a name again replaces its earlier countdown.
  failures[std::string(operation)] = Failure{nth};
}

void ClearFailures() {
  failures.clear();
}

std::span<const std::string_view> FailableOperations() {
  return kFailable;
}

bool IsFailableOperation(std::string_view operation) {
  return std::find(std::begin(kFailable), std::end(kFailable), operation) != std::end(kFailable);
}

bool ShouldFail(std::string_view operation) {
  if (failures.empty()) return false;
  auto it = failures.find(operation);
  if (it == failures.end()) return false;
  // After FailCall("GetDC", 3) two calls pass and the third brings the count to 0 and fails. The
  // entry is then erased, so later calls succeed until armed again.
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
  // The fixed text is 105 characters and eight ints take at most 11 each, 193 in all, so the
  // buffer holds any counts.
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

// Counts at most one mismatch a call, since it returns at the first differing pixel. A missing
// bitmap or window counts as a mismatch too.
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
  // The clip is in surface coordinates; taking off the origin makes it client coordinates, like r.
  // With originX 100, a clip from 100 to 300 becomes 0 to 200.
  OffsetRect(&shown, -t.originX, -t.originY);
  IntersectRect(&r, &r, &shown);
  for (int y = r.top; y < r.bottom; ++y) {
    // Both pointers stand at client x = 0 of row y, so w[x] and b[x] are the same pixel.
    const uint32_t* w = t.pixels + static_cast<size_t>(y + t.originY) * t.stride + t.originX;
    const uint32_t* b = bitmap->pixels.data() + static_cast<size_t>(y) * bitmap->width;
    // Compares the whole row at once; only a row that differs is searched pixel by pixel.
    if (std::memcmp(w + r.left, b + r.left, static_cast<size_t>(r.right - r.left) * 4) == 0)
      continue;
    for (int x = r.left; x < r.right; ++x) {
      if (w[x] == b[x]) continue;
      ++copyChecks.mismatches;
      TraceEvent("copy-mismatch").Pair("at", x, y).Int("window", w[x]).Int("copy", b[x]).Emit();
      return;
    }
  }
}

TraceEvent::TraceEvent(const char* name) : enabled_(traceSink != nullptr) {
  if (!enabled_) return;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  uint32_t t = internal::NowTicks() - runStart;
  line_ = "{\"t\":" + std::to_string(t) + ",\"event\":";
  AppendEscaped(line_, name);
}

// The object already holds "t" and "event", so each added field starts with a comma. Returning the
// event lets calls be chained.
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
  // The sink is tested again because it may have been removed since the event was built.
  if (!enabled_ || !traceSink) return;
  line_ += '}';
  traceSink(line_);
  // Makes a second Emit, or fields added later, do nothing.
  enabled_ = false;
}

}  // namespace win::seam
