// Options of bildsvep-headless:
//   --screen WxH  --dpi X,Y  --desktop FILE  --config DIR  --clock MS  --for MS
//   --frames DIR  --every MS  --trace FILE  --input FILE  --fail OPERATION:N
//   --instance-lock FILE  --mounts FILE  --check-copy  --pace  --dialog ID  -- COMMAND LINE...
// --mounts FILE gives the machine's file systems: "PATH KIND LABEL" a line.
// --dialog ID shows dialog template ID alone (OK and Cancel end it) instead of the program.
// --check-copy has the engine compare the saver window with its off-screen copy at every frame
// of a move (but for the moving tile's two cells, which the copy gets when the move ends) and
// after every move; the trace then ends with a "copy-check" count before "cursor" and "live".
// --pace has a move take the time it takes on a real display of 60 Hz (the virtual clock runs on
// through it), so that frames taken meanwhile show the tile part of the way.
// Times in frame names, the trace and the input script are milliseconds since the run's start.
#include "headless/runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/startup.h"
#include "platform/backend/driver.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"

namespace headless_runner {
namespace {

// Set only while Main runs with --trace. Null makes WriteTrace drop its lines.
FILE* traceFile = nullptr;

// The refresh rate of the display that --pace keeps the time of.
constexpr int kPacedRefreshRate = 60;

// --dialog ID: the template shown with a procedure that handles nothing but OK and Cancel.
uintptr_t dialogTemplate = 0;
win::BOOL ShowDialogProc(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM) {
  if (message == win::WM_INITDIALOG) return win::TRUE;
  if (message == win::WM_COMMAND &&
      (win::LOWORD(wParam) == win::IDOK || win::LOWORD(wParam) == win::IDCANCEL)) {
    // The ID given here comes back as DialogBox's result, which ShowDialog puts into the trace.
    win::EndDialog(dialog, win::LOWORD(wParam));
    return win::TRUE;
  }
  return win::FALSE;
}
// Stands in for WinMain as the entry RunModule calls, hence the unused parameters. A negative
// dialog result becomes exit status 1; ending by OK or Cancel gives 0.
int ShowDialog(win::HINSTANCE instance, win::HINSTANCE, const char*, int) {
  int result = win::DialogBox(instance, dialogTemplate, win::HWND(), ShowDialogProc);
  win::seam::TraceEvent("dialog-ended").Int("result", result).Emit();
  return result < 0 ? 1 : 0;
}

void WriteTrace(const std::string& line) {
  if (!traceFile) return;
  fputs(line.c_str(), traceFile);
  fputc('\n', traceFile);
}

int Usage(const std::string& problem) {
  std::cerr << "bildsvep-headless: " << problem << "\n"
            << "usage: bildsvep-headless [--screen WxH] [--dpi X,Y] [--desktop FILE] "
               "[--config DIR] [--clock MS] [--for MS] [--frames DIR] [--every MS] "
               "[--trace FILE] [--input FILE] [--fail OPERATION:N] [--instance-lock FILE] "
               "[--mounts FILE] [--check-copy] [--pace] [--dialog ID] [-- COMMAND LINE]\n";
  return 2;
}

// Takes the whole text or nothing: "12a" is refused because strtoull stops at the a. strtoull
// would accept "-5" and wrap it round, so a leading minus is refused separately. A number too
// large for it comes back as the largest value, which is above each max used here. *out is written
// only on success.
bool ParseUnsigned(const std::string& text, unsigned long long max, uint64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (*end || v > max || text[0] == '-') return false;
  *out = v;
  return true;
}

// Splits at the first separator: "640x480" gives 640 and 480, while "1x2x3" fails because "2x3" is
// no number. Both halves are parsed before either is stored, so a failure leaves *a and *b alone.
bool ParsePair(const std::string& text, char separator, int* a, int* b) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  uint64_t x, y;
  if (!ParseUnsigned(text.substr(0, at), 32767, &x) ||
      !ParseUnsigned(text.substr(at + 1), 32767, &y))
    return false;
  *a = static_cast<int>(x);
  *b = static_cast<int>(y);
  return true;
}

// The desktop file drawn at 0,0 over a plain background.
bool LoadDesktop(const std::string& path, int width, int height, std::vector<uint32_t>* out) {
  std::vector<uint32_t> image;
  int w, h;
  if (!win::headless::ReadImage(path, &image, &w, &h)) return false;
  // The whole screen gets the background first, then the image is copied without scaling. An
  // 800x600 image on a 640x480 screen loses its right 160 columns and lower 120 rows; a smaller
  // one leaves background to its right and below.
  out->assign(static_cast<size_t>(width) * height, 0x008080);
  for (int y = 0; y < std::min(h, height); ++y)
    for (int x = 0; x < std::min(w, width); ++x)
      (*out)[static_cast<size_t>(y) * width + x] = image[static_cast<size_t>(y) * w + x];
  return true;
}

// Stops at the first bad line and names it as path:number, counted from 1. Events of the lines
// before it may already be in *events, so the caller must drop them on failure.
bool ReadScript(const std::string& path, std::vector<win::headless::ScriptEvent>* events,
                std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read input script " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string why;
    if (!win::headless::ParseScriptLine(line, events, &why)) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  win::headless::Config config;
  std::string desktopPath, configDir, tracePath, inputPath, lockPath, mountsPath;
  std::vector<std::pair<std::string, int>> failures;
  std::string commandLine = "/s";
  bool lockGiven = false;
  bool checkCopy = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      commandLine.clear();
      for (size_t k = i + 1; k < args.size(); ++k) {
        if (k > i + 1) commandLine += ' ';
        commandLine += args[k];
      }
      break;
    }
    if (a == "--check-copy") {
      checkCopy = true;
      continue;
    }
    if (a == "--pace") {
      config.refreshRate = kPacedRefreshRate;
      continue;
    }
    if (i + 1 >= args.size()) return Usage("missing value after " + a);
    const std::string& v = args[++i];
    uint64_t n;
    if (a == "--screen") {
      if (!ParsePair(v, 'x', &config.width, &config.height) || config.width < 1 ||
          config.height < 1)
        return Usage("bad screen size " + v);
    } else if (a == "--dpi") {
      if (!ParsePair(v, ',', &config.dpiX, &config.dpiY) ||
          std::min(config.dpiX, config.dpiY) < win::backend::kLowestDpi ||
          std::max(config.dpiX, config.dpiY) > win::backend::kHighestDpi)
        return Usage("bad dpi " + v);
    } else if (a == "--desktop") {
      desktopPath = v;
    } else if (a == "--dialog") {
      if (!ParseUnsigned(v, 65535, &n) || n == 0) return Usage("bad dialog template " + v);
      dialogTemplate = static_cast<uintptr_t>(n);
    } else if (a == "--config") {
      configDir = v;
    } else if (a == "--clock") {
      if (!ParseUnsigned(v, 0xFFFFFFFFull, &n)) return Usage("bad clock " + v);
      config.clockStart = static_cast<uint32_t>(n);
    } else if (a == "--for") {
      if (!ParseUnsigned(v, 0xFFFFFFFFull, &n)) return Usage("bad duration " + v);
      config.runFor = static_cast<uint32_t>(n);
    } else if (a == "--frames") {
      // The open-file dialog moves the working directory; the frames stay where asked.
      config.framesDir = std::filesystem::absolute(v).string();
    } else if (a == "--every") {
      if (!ParseUnsigned(v, 0xFFFFFFFFull, &n)) return Usage("bad frame period " + v);
      config.frameEvery = static_cast<uint32_t>(n);
    } else if (a == "--trace") {
      tracePath = v;
    } else if (a == "--input") {
      inputPath = v;
    } else if (a == "--instance-lock") {
      lockPath = v;
      lockGiven = true;
    } else if (a == "--mounts") {
      mountsPath = v;
    } else if (a == "--fail") {
      size_t colon = v.rfind(':');
      if (colon == std::string::npos || !ParseUnsigned(v.substr(colon + 1), 1000000, &n) || n == 0)
        return Usage("bad failure " + v + " (expected OPERATION:N)");
      if (!win::seam::IsFailableOperation(v.substr(0, colon))) {
        std::string names;
        for (std::string_view name : win::seam::FailableOperations())
          names += (names.empty() ? "" : ", ") + std::string(name);
        return Usage("no operation " + v.substr(0, colon) +
                     " can be made to fail; the operations: " + names);
      }
      failures.emplace_back(v.substr(0, colon), static_cast<int>(n));
    } else {
      return Usage("unknown option " + a);
    }
  }

  if (!desktopPath.empty() &&
      !LoadDesktop(desktopPath, config.width, config.height, &config.desktop)) {
    std::cerr << "bildsvep-headless: cannot read desktop image " << desktopPath << "\n";
    return 2;
  }
  std::string error;
  if (!inputPath.empty() && !ReadScript(inputPath, &config.input, &error)) {
    std::cerr << "bildsvep-headless: " << error << "\n";
    return 2;
  }
  if (!mountsPath.empty() && !win::seam::UseMountTable(mountsPath, &error)) {
    std::cerr << "bildsvep-headless: " << error << "\n";
    return 2;
  }
  if (!tracePath.empty()) {
    traceFile = fopen(tracePath.c_str(), "w");
    if (!traceFile) {
      std::cerr << "bildsvep-headless: cannot write trace " << tracePath << "\n";
      return 2;
    }
    win::seam::SetTraceSink(WriteTrace);
  }
  if (!config.framesDir.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(config.framesDir, ignored);
  }
  if (!configDir.empty()) win::SetProfileDirectory(configDir);
  if (!lockGiven && !configDir.empty()) lockPath = configDir + "/.instance.lock";

  win::headless::Install(config);
  win::seam::SetRunStart(config.clockStart);
  for (const auto& [operation, nth] : failures) win::seam::FailCall(operation, nth);
  win::seam::EnableCopyCheck(checkCopy);

  win::RunOptions options;
  options.commandLine = commandLine.c_str();
  options.instanceLockPath = lockPath.c_str();
  int code = win::RunModule(bildsvep::Resources(), dialogTemplate ? ShowDialog : WinMain, options);

  int status;
  if (win::headless::TimeRanOut() || win::headless::RanIdle()) {
    win::seam::TraceEvent stopped("stopped");
    if (win::headless::RanIdle()) stopped.Str("reason", "idle");
    stopped.Emit();
    status = 0;
  } else {
    win::seam::TraceEvent("exit").Int("code", code).Emit();
    status = code;
  }
  if (traceFile) {
    if (checkCopy) {
      win::seam::CopyCheckCounts checks = win::seam::CopyChecks();
      fprintf(traceFile,
              "{\"t\":%u,\"event\":\"copy-check\",\"checks\":%lld,\"mismatches\":%lld}\n",
              win::headless::Elapsed(), checks.checks, checks.mismatches);
    }
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    fprintf(traceFile, "{\"t\":%u,\"event\":\"cursor\",\"x\":%d,\"y\":%d}\n",
            win::headless::Elapsed(), cursor.x, cursor.y);
    std::string live = win::seam::LiveCountsJson(win::seam::Live());
    fprintf(traceFile, "{\"t\":%u,\"event\":\"live\",\"counts\":%s}\n", win::headless::Elapsed(),
            live.c_str());
    fclose(traceFile);
    traceFile = nullptr;
    win::seam::SetTraceSink(nullptr);
  }
  return status;
}

}  // namespace headless_runner
