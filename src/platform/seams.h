// Test seams: make the Nth call of a named operation fail, count live objects, and let the
// engine report what it does as JSON lines for the headless runner's trace.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace win::seam {

// The nth call (1 = the next) of `operation` from now on fails. Names are those of the platform
// calls: "GlobalAlloc", "GetDC", "CreateCompatibleBitmap", "SetTimer", ...
void FailCall(std::string_view operation, int nth);
void ClearFailures();
// The operations that FailCall can name, in alphabetical order.
std::span<const std::string_view> FailableOperations();
bool IsFailableOperation(std::string_view operation);
// Called by the layer at the top of each operation that can be made to fail.
bool ShouldFail(std::string_view operation);

struct LiveCounts {
  int gdiObjects = 0;  // bitmaps, palettes, brushes, pens and fonts made and not deleted
  int deviceContexts = 0;
  int memoryBlocks = 0;
  int windows = 0;
  int timers = 0;
  int procInstances = 0;
  int hooks = 0;
  int files = 0;
  int Total() const {
    return gdiObjects + deviceContexts + memoryBlocks + windows + timers + procInstances + hooks +
           files;
  }
};
LiveCounts Live();
std::string LiveCountsJson(const LiveCounts& counts);

// --- engine trace ---
using TraceSink = void (*)(const std::string& line);
void SetTraceSink(TraceSink sink);
bool TraceEnabled();

// Builds one JSON line: {"t":MS,"event":NAME,...}; Emit() hands it to the sink.
// t is milliseconds since the run started.
class TraceEvent {
 public:
  explicit TraceEvent(const char* name);
  TraceEvent& Int(const char* key, long long value);
  TraceEvent& Bool(const char* key, bool value);
  TraceEvent& Str(const char* key, std::string_view value);
  TraceEvent& Pair(const char* key, long long a, long long b);
  TraceEvent& Null(const char* key);
  void Emit();

 private:
  std::string line_;
  bool enabled_;
};

// --- copy check: tests compare a window with the off-screen bitmap that mirrors it ---
// Off unless a test turns it on; the engine then calls CheckCopy at each frame of a move and
// after each move.
void EnableCopyCheck(bool on);
bool CopyCheckEnabled();
// Compares the window's client pixels within `area` (client coordinates; null: the whole
// bitmap) with the same pixels of `copy`; a difference is counted and traced as
// "copy-mismatch" with the first differing pixel.
void CheckCopy(HWND window, HBITMAP copy, const RECT* area);
struct CopyCheckCounts {
  long long checks = 0;
  long long mismatches = 0;
};
CopyCheckCounts CopyChecks();

// --- fake file systems: with a table in use, its entries are the machine's only file systems ---
// The file holds one file system a line, "PATH KIND LABEL": PATH an existing directory that
// stands for the mount point, KIND fixed, removable, remote or unknown, LABEL the rest of the
// line (possibly empty). A path's kind is that of the longest PATH that holds it; the
// searchable roots are the fixed ones, in the file's order. False with a reason when malformed.
bool UseMountTable(const std::string& file, std::string* error);
void ClearMountTable();

// Milliseconds of the clock at which the run started (the trace's t = 0).
void SetRunStart(uint32_t ticks);
uint32_t RunStart();

}  // namespace win::seam
