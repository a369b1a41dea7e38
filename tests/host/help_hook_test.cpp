// F1 in a dialog becomes the help message, posted to the dialog window itself.
#include <gtest/gtest.h>

#include "host/startup.h"
#include "support/platform_fixture.h"

using namespace win;

namespace {

// Feeds hand-made messages through the message filter chain and checks what the help hook does
// with them. An earlier hook stands behind it and counts in passedOn what is handed on, while
// TakePosted shows what was posted. The windows form three levels, dialog, group and edit, so that
// the climb from a control to its top window can be tested. No dialog loop runs.
int passedOn = 0;
LRESULT EarlierHook(int, WPARAM, LPARAM) {
  ++passedOn;
  return 0;
}

LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProc(w, m, wp, lp);
}

class HelpHookTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    passedOn = 0;
    // Has to be installed before the help hook: the newest hook is called first, so this one sees
    // only what the help hook passes on.
    SetWindowsHook(WH_MSGFILTER, EarlierHook);
    helpMessage = RegisterWindowMessage("ScreenSaver.Bildsvep");
    InstallHelpHook(HINSTANCE(1));
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = HINSTANCE(1);
    wc.lpszClassName = "HookTestClass";
    RegisterClass(&wc);
    dialog = CreateWindowEx(0, "HookTestClass", "", WS_POPUP, 0, 0, 200, 100, HWND(), HMENU(),
                            HINSTANCE(1), nullptr);
    group = CreateWindowEx(0, "HookTestClass", "", WS_CHILD, 5, 5, 100, 50, dialog, HMENU(1),
                           HINSTANCE(1), nullptr);
    edit = CreateWindowEx(0, "HookTestClass", "", WS_CHILD, 5, 5, 50, 20, group, HMENU(2),
                          HINSTANCE(1), nullptr);
  }
  void TearDown() override {
    // Takes group and edit with it, and must come before UnregisterClass, which fails while
    // windows of the class exist.
    DestroyWindow(dialog);
    RemoveHelpHook();
    UnhookWindowsHook(WH_MSGFILTER, EarlierHook);
    UnregisterClass("HookTestClass", HINSTANCE(1));
  }
  MSG Key(HWND target, UINT message, WPARAM key) { return MSG{target, message, key, 1, 0, {}}; }
  HWND dialog, group, edit;
};

// Removes the message it finds, so a second call sees only later ones. With an empty queue it
// returns false and leaves both outputs unset.
bool TakePosted(HWND* window, UINT* message) {
  MSG msg;
  if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) return false;
  *window = msg.hwnd;
  *message = msg.message;
  return true;
}

}  // namespace

TEST_F(HelpHookTest, F1TwoLevelsDownGoesToTheTopWindowAndIsConsumed) {
  MSG msg = Key(edit, WM_KEYDOWN, VK_F1);
  // A true result tells a dialog loop that the message is dealt with and must not be dispatched.
  EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
  HWND to;
  UINT message;
  ASSERT_TRUE(TakePosted(&to, &message));
  EXPECT_EQ(to, dialog);
  EXPECT_EQ(message, helpMessage);
  EXPECT_EQ(passedOn, 0);
}

TEST_F(HelpHookTest, OtherKeysMessagesAndCodesAreNotTouched) {
  struct Case {
    int code;
    UINT message;
    WPARAM key;
    int expectPassedOn;
  } cases[] = {
      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F2, 1},  // another key: passed on
      {MSGF_DIALOGBOX, WM_KEYUP, VK_F1, 1},    // F1 released: passed on
      {MSGF_DIALOGBOX, WM_CHAR, VK_F1, 1},
      {MSGF_MENU, WM_KEYDOWN, VK_F1, 0},  // a menu's filter: not passed on, not touched
      {-1, WM_KEYDOWN, VK_F1, 1},         // negative codes: passed on
  };
  for (const Case& c : cases) {
    // The counter is shared by all cases, so each starts again from zero.
    passedOn = 0;
    MSG msg = Key(edit, c.message, c.key);
    EXPECT_FALSE(CallMsgFilter(&msg, c.code)) << c.code << " " << c.message;
    EXPECT_EQ(passedOn, c.expectPassedOn) << c.code << " " << c.message;
    HWND to;
    UINT message;
    EXPECT_FALSE(TakePosted(&to, &message)) << "nothing posted";
  }
}

TEST_F(HelpHookTest, F1OnTheDialogItselfGoesToIt) {
  // The target is already the top window, so there is no parent to climb to and the message goes
  // to the window that got the key.
  MSG msg = Key(dialog, WM_KEYDOWN, VK_F1);
  EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
  HWND to;
  UINT message;
  ASSERT_TRUE(TakePosted(&to, &message));
  EXPECT_EQ(to, dialog);
}
