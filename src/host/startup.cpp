// Start-up: what both modes share, the choice of mode from the command line, and its undoing.
#include "host/startup.h"

#include "engine/cycle.h"
#include "ui/config_dialog.h"
#include "ui/show_now.h"

using namespace win;

// --- module state ---
HINSTANCE programInstance;
std::string sectionName;
UINT helpMessage = 0;
HWND saverWindow;
namespace {
HOOKPROC hookInstance = nullptr;
HHOOK previousHook;
using PenRegistration = void (*)(UINT, BOOL);
PenRegistration penRegistration = nullptr;

constexpr UINT kSectionNameString = 1007;
constexpr int kSectionNameBuffer = 40;
constexpr uintptr_t kSaverIcon = 100;
}  // namespace

SaverMode ModeFromCommandLine(const char* commandLine) {
  static const char* const runWords[] = {"/s", "-s", "s"};
  static const char* const configureWords[] = {"/c", "-c", "c"};
  std::string line = commandLine ? commandLine : "";
  for (const char* word : runWords)
    if (lstrcmpi(line, word) == 0) return SaverMode::Run;
  for (const char* word : configureWords)
    if (lstrcmpi(line, word) == 0) return SaverMode::Configure;
  return SaverMode::ConfigureUnowned;
}

int CreateSaverWindow(HINSTANCE instance, HINSTANCE previous) {
  if (previous) return 0;
  WNDCLASS wc;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = SCREENSAVERPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, kSaverIcon);
  wc.hCursor = HCURSOR();
  wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "WindowsScreenSaverClass";
  if (!RegisterClass(&wc)) return 0;
  saverWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE,
                               0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                               HWND(), HMENU(), instance, nullptr);
  return saverWindow ? 1 : 0;
}

int RegisterPreviewClass(HINSTANCE instance) {
  WNDCLASS wc;
  wc.lpfnWndProc = SHOWNOWWNDPROC;
  wc.hInstance = instance;
  wc.lpszClassName = "ShowNowWindow";
  RegisterClass(&wc);
  return 1;
}

int RunConfiguration(HINSTANCE instance, int owned) {
  DLGPROC proc = MakeProcInstance(SCREENSAVERCONFIGUREDIALOG, instance);
  if (!proc) return 0;
  HWND owner = owned ? GetActiveWindow() : HWND();
  RegisterPreviewClass(instance);
  saverWindow = HWND();
  int result = DialogBox(instance, kConfigurationDialog, owner, proc);
  FreeProcInstance(proc);
  // A dialog that could not be made did not run.
  return result < 0 ? 0 : 1;
}

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return DefHookProc(code, wParam, lParam, &previousHook);
  if (code > 0) return 0;
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    HWND window = msg->hwnd;
    while (GetWindowLong(window, GWL_STYLE) & WS_CHILD) {
      HWND parent = HandleFromParam<HWND>(GetWindowWord(window, GWW_HWNDPARENT));
      if (!parent) break;
      window = parent;
    }
    PostMessage(window, helpMessage, 0, 0);
    return 1;
  }
  return DefHookProc(code, wParam, lParam, &previousHook);
}

void InstallHelpHook(HINSTANCE instance) {
  if (!helpMessage) return;
  hookInstance = MakeProcInstance(HELPMESSAGEFILTERHOOKFUNCTION, instance);
  previousHook = SetWindowsHook(WH_MSGFILTER, hookInstance);
}

void RemoveHelpHook() {
  if (!helpMessage) return;
  UnhookWindowsHook(WH_MSGFILTER, hookInstance);
  FreeProcInstance(hookInstance);
  hookInstance = nullptr;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
  (void)show;  // the saver window is created visible
  programInstance = instance;

  HINSTANCE penModule(static_cast<uint32_t>(GetSystemMetrics(SM_PENWINDOWS)));
  penRegistration = reinterpret_cast<PenRegistration>(GetProcAddress(penModule, "RegisterPenApp"));
  if (penRegistration) penRegistration(1, TRUE);

  LoadString(instance, kSectionNameString, sectionName, kSectionNameBuffer);
  helpMessage = RegisterWindowMessage(sectionName.c_str());
  InstallHelpHook(instance);

  SaverMode mode = ModeFromCommandLine(commandLine);
  int exitCode = 0;
  if (mode == SaverMode::Run) {
    if (CreateSaverWindow(instance, previous)) {
      MSG msg;
      while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      exitCode = static_cast<int>(msg.wParam);
    }
  } else {
    // A shell reads 0 as success: the status is 0 when the dialog ran, 1 when it could not.
    exitCode = RunConfiguration(instance, mode == SaverMode::Configure) ? 0 : 1;
  }

  if (penRegistration) penRegistration(1, FALSE);
  RemoveHelpHook();
  return exitCode;
}
