// bildsvep-dialog ID: one of the program's dialog templates on the real display, with a
// procedure that reports instead of acting, for the end-to-end tests of the dialogs.
// Writes "ready" when the dialog is up, "focus ID" when a control takes the focus, and at OK
// "edit ID TEXT" for every edit control before it ends; Cancel ends it silently.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/sdl/sdl.h"
#include "platform/win.h"
#include "resources/resources.h"

using namespace win;

namespace {

uintptr_t templateId = 0;

void Line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

BOOL ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: PostMessage(dialog, WM_USER + 1, 0, 0); return TRUE;
    case WM_USER + 1: Line("ready"); return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (code == EN_SETFOCUS) Line("focus " + std::to_string(id));
      if (code != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return TRUE;
      if (id == IDOK) {
        const DialogTemplate* t = FindDialogTemplate(templateId);
        for (size_t i = 0; t && i < t->itemCount; ++i) {
          if (std::string(t->items[i].className) != "EDIT") continue;
          std::string text;
          GetDlgItemText(dialog, t->items[i].id, text, 256);
          Line("edit " + std::to_string(t->items[i].id) + " " + text);
        }
      }
      EndDialog(dialog, id);
      return TRUE;
    }
    default: return FALSE;
  }
}

int Main(HINSTANCE instance, HINSTANCE, const char*, int) {
  int result = DialogBox(instance, templateId, HWND(), ProbeProc);
  Line("ended " + std::to_string(result));
  return result < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !(templateId = std::strtoul(argv[1], nullptr, 10))) {
    std::fprintf(stderr, "usage: bildsvep-dialog TEMPLATE-ID\n");
    return 2;
  }
  std::string reason;
  if (!sdl::Install(&reason)) {
    std::fprintf(stderr, "bildsvep-dialog: no X display: %s\n", reason.c_str());
    return 1;
  }
  RunOptions options;
  int code = RunModule(bildsvep::Resources(), Main, options);
  sdl::Shutdown();
  return code;
}
