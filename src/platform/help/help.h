// The help viewer: a small window that shows one of our own help topics (WinHelp).
#pragma once

#include <string>

#include "platform/types.h"

namespace win {

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;

// HELP_CONTEXT opens the viewer on topic `data` of help file `file` (a bare name, compared
// without regard to case; a directory in front is ignored) and brings it to the front; a viewer
// already open changes its topic. HELP_QUIT closes the viewer. FALSE for an unknown file,
// topic or command, or when the viewer cannot be made. The viewer is owned by `window`'s
// top-level window (none when 0) and goes when that window goes.
BOOL WinHelp(HWND window, const char* file, UINT command, DWORD data);

}  // namespace win

namespace win::help {

struct Topic {
  const char* file;  // "control.hlp"
  DWORD context;
  const char* title;
  const char* text;  // paragraphs separated by blank lines
};

// Our topics, or null.
const Topic* FindTopic(const std::string& file, DWORD context);

// The open viewer (0 when none), for tests.
HWND ViewerWindow();

}  // namespace win::help
