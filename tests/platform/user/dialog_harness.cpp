/*
 * Drives dialogs with scripted input and keeps what their procedure receives. Start parses the
 * script into the screen's configuration and empties the log; RunModal then runs a template with
 * RecordingProc, which fills the log and consults onInit and endOn. A test sets those two before
 * RunModal, which drops them once the dialog is done.
 */
#include "platform/user/dialog_harness.h"

using namespace win;

namespace dialogtest {

std::vector<msgtable::Entry> log;
std::function<BOOL(HWND)> onInit;
std::function<bool(HWND, int, int)> endOn;

BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return onInit ? onInit(dialog) : TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      log.push_back({WM_COMMAND, msgtable::kSent, wParam, 0});
      // The entry is already logged when endOn is asked. Without endOn, only a click on OK or
      // Cancel ends the dialog.
      bool end =
          endOn ? endOn(dialog, id, code) : (id == IDOK || id == IDCANCEL) && code == BN_CLICKED;
      if (end) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_HSCROLL: log.push_back({WM_HSCROLL, msgtable::kSent, wParam, 0}); return TRUE;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      log.push_back({WM_DRAWITEM, msgtable::kSent, wParam,
                     static_cast<LPARAM>(d->itemAction | (d->itemState << 8))});
      return TRUE;
    }
    default:
      if (message >= 0xC000) log.push_back({message, msgtable::kPosted, wParam, lParam});
      return FALSE;
  }
}

void Start(const std::vector<std::string>& script, uint32_t runFor) {
  headless::Config config;
  config.runFor = runFor;
  for (const std::string& line : script) {
    std::string error;
    EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &error)) << error;
  }
  testing_support::StartHeadless(config);
  log.clear();
}

int RunModal(uintptr_t id, const std::vector<std::string>& script, HWND owner) {
  Start(script);
  int result = DialogBoxParam(HINSTANCE(1), id, owner, RecordingProc, 0);
  // The functions may refer to a test's locals, so they must not outlive the run.
  onInit = nullptr;
  endOn = nullptr;
  return result;
}

// Selects by the control id in the low word, whatever the notification code.
std::vector<msgtable::Entry> Commands(int id) {
  std::vector<msgtable::Entry> out;
  for (const msgtable::Entry& e : log)
    if (e.message == WM_COMMAND && LOWORD(e.wParam) == id) out.push_back(e);
  return out;
}

}  // namespace dialogtest
