// The window manager's core: message order, timers, the default procedure, hooks, and what a
// new window's context reads.
#include <gtest/gtest.h>

#include <vector>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

// Runs the window manager on a headless screen: a test creates a window whose procedure records or
// reacts to messages, pumps the queue or sends a message, then checks the records and the state
// left behind. Window, timer and hook procedures are plain functions with no access to the
// fixture, so what they see goes into file-level variables. Those outlive a test, so the message
// log is cleared in SetUp and the tick, hook and focus records by the tests that read them. Time
// is virtual, which lets timer tests demand exact ticks.
std::vector<UINT> received;

// Records before forwarding, so messages that the default procedure sends from inside this call
// land after the one that caused them.
LRESULT RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  received.push_back(m);
  return DefWindowProc(w, m, wp, lp);
}

// Starts as a value that is no colour, so the comparison fails if WM_CREATE never reaches the
// procedure.
COLORREF pixelAtCreate = CLR_INVALID;
LRESULT CaptureAtCreateProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    // Runs inside CreateWindowEx, before the window has painted anything; (5, 5) lies within the
    // 100 by 100 window at the origin.
    HDC dc = GetDC(w);
    pixelAtCreate = GetPixel(dc, 5, 5);
    ReleaseDC(w, dc);
  }
  return DefWindowProc(w, m, wp, lp);
}

class CoreTest : public HeadlessTest {
 protected:
  void SetUp() override {
    win::headless::Config config;
    // One value per pixel of a 640 by 480 screen; three different colour bytes make a swapped
    // channel show.
    config.desktop.assign(640 * 480, 0x123456);
    testing_support::StartHeadless(config);
    received.clear();
  }
  // Registers the class and creates a window of it in one go. The class name ties a window to its
  // procedure, so tests with different procedures pass different names.
  HWND MakeWindow(WNDPROC proc, const char* name, DWORD style = WS_POPUP) {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = HINSTANCE(1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
    return CreateWindowEx(0, name, "", style, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(1),
                          nullptr);
  }
};

}  // namespace

TEST_F(CoreTest, PostedMessagesComeBeforePaintAndTimerAndQuitComesLast) {
  HWND w = MakeWindow(RecordingProc, "OrderClass", WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(w);
  // Timer, paint, quit and post are requested in another order than they are expected, so the
  // result shows priority and not order of arrival.
  SetTimer(w, 7, 0, nullptr);
  InvalidateRect(w, nullptr, FALSE);
  PostQuitMessage(3);
  PostMessage(w, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_PAINT);
  // Without this the window would stay invalid and WM_PAINT would come again ahead of the timer.
  DispatchMessage(&msg);  // validates
  ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 7u);
  // The timer must go first, since a tick that is due comes before the quit message.
  KillTimer(w, 7);
  // GetMessage returns FALSE for WM_QUIT but still fills in the message, with the exit code 3 in
  // wParam.
  EXPECT_FALSE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(w);
}

TEST_F(CoreTest, TimerFiresWhenItsPeriodHasPassedOnTheVirtualClock) {
  HWND w = MakeWindow(RecordingProc, "TimerClass");
  DWORD start = GetTickCount();
  ASSERT_EQ(SetTimer(w, 200, 50, nullptr), 200u);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  while (msg.message != WM_TIMER) {
    DispatchMessage(&msg);
    ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  }
  EXPECT_EQ(GetTickCount() - start, 50u);
  ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  // The second tick comes one period after the first, at 50 + 50, although the first WM_TIMER was
  // fetched and never dispatched.
  EXPECT_EQ(GetTickCount() - start, 100u);
  EXPECT_TRUE(KillTimer(w, 200));
  EXPECT_FALSE(KillTimer(w, 200));
  DestroyWindow(w);
  EXPECT_EQ(seam::Live().timers, 0);
}

int windowlessTicks = 0;
// DispatchMessage calls this directly, as there is no window whose procedure could take the tick.
void CountWindowlessTick(HWND window, UINT message, UINT, DWORD) {
  EXPECT_FALSE(window);
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  ++windowlessTicks;
}

TEST_F(CoreTest, ATimerWithoutAWindowReachesItsProcedure) {
  windowlessTicks = 0;
  // With no window the id passed in does not name the timer; the returned one does, and KillTimer
  // needs it.
  UINT id = SetTimer(HWND(), 0, 30, CountWindowlessTick);
  ASSERT_NE(id, 0u);
  MSG msg;
  while (windowlessTicks < 2 && GetMessage(&msg, HWND(), 0, 0)) DispatchMessage(&msg);
  EXPECT_EQ(windowlessTicks, 2);
  EXPECT_TRUE(KillTimer(HWND(), id));
}

TEST_F(CoreTest, CloseDestroysThroughTheDefaultProcedure) {
  HWND w = MakeWindow(RecordingProc, "CloseClass");
  // Drops the messages of the creation, leaving those of the close.
  received.clear();
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  std::vector<UINT> expected = {WM_CLOSE, WM_DESTROY, WM_NCDESTROY};
  // Hiding on the way out may add activation messages; the order of these three holds.
  std::vector<UINT> seen;
  for (UINT m : received)
    if (m == WM_CLOSE || m == WM_DESTROY || m == WM_NCDESTROY) seen.push_back(m);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(seam::Live().windows, 0);
}

LRESULT DestroyedWhenDeactivatedProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ACTIVATE && LOWORD(wp) == WA_INACTIVE) DestroyWindow(w);
  return DefWindowProc(w, m, wp, lp);
}

// A window that destroys itself when hiding deactivates it: hiding ends there, without touching
// the freed window (the sanitizer build reads freed memory otherwise).
TEST_F(CoreTest, AWindowDestroyedWhileItIsHiddenIsLeftAlone) {
  HWND w = MakeWindow(DestroyedWhenDeactivatedProc, "GoneClass", WS_POPUP | WS_VISIBLE);
  // The test depends on this: hiding a window that is not active would send it no WM_ACTIVATE to
  // destroy itself on.
  ASSERT_EQ(GetActiveWindow(), w);
  // The result tells that the window was visible before, even though it no longer exists when the
  // call returns.
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetFocus(), HWND());
  EXPECT_EQ(seam::Live().windows, 0);
}

TEST_F(CoreTest, ShownTopLevelWindowIsActivatedAndFocused) {
  HWND w = MakeWindow(RecordingProc, "ShowClass", WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  auto has = [&](UINT m) {
    return std::find(received.begin(), received.end(), m) != received.end();
  };
  EXPECT_TRUE(has(WM_ACTIVATEAPP));
  EXPECT_TRUE(has(WM_NCACTIVATE));
  EXPECT_TRUE(has(WM_ACTIVATE));
  EXPECT_TRUE(has(WM_SETFOCUS));
  DestroyWindow(w);
}

TEST_F(CoreTest, NewWindowsContextReadsTheDesktopBeneathIt) {
  HWND w = MakeWindow(CaptureAtCreateProc, "CaptureClass", WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(w);
  // The desktop's 0x123456 has red in its high byte while a COLORREF has red in its low byte,
  // hence RGB and not the bare number.
  EXPECT_EQ(pixelAtCreate, RGB(0x12, 0x34, 0x56));
  DestroyWindow(w);
}

TEST_F(CoreTest, ChildWindowsReportTheirParentAsAWindowWord) {
  HWND top = MakeWindow(RecordingProc, "ParentClass");
  HWND child = CreateWindowEx(0, "ParentClass", "", WS_CHILD, 1, 1, 10, 10, top, HMENU(5),
                              HINSTANCE(1), nullptr);
  ASSERT_TRUE(child);
  EXPECT_EQ(HandleFromParam<HWND>(GetWindowWord(child, GWW_HWNDPARENT)), top);
  EXPECT_EQ(GetWindowWord(child, GWW_ID), 5u);
  EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & static_cast<LONG>(WS_CHILD));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(child)) << "children go with their parent";
}

namespace {
std::vector<int> hookCalls;
// Holds the hook installed before FirstHook; DefHookProc gets its address to pass the call on.
HHOOK firstNext;
LRESULT FirstHook(int code, WPARAM wp, LPARAM lp) {
  hookCalls.push_back(1);
  return DefHookProc(code, wp, lp, &firstNext);
}
LRESULT SecondHook(int code, WPARAM, LPARAM) {
  hookCalls.push_back(2);
  // Answers 1 for code 0 alone, the code the test sends, so a TRUE result proves that the call got
  // through FirstHook to here.
  return code == 0 ? 1 : 0;
}
}  // namespace

TEST_F(CoreTest, MessageFilterHooksChainNewestFirst) {
  hookCalls.clear();
  HHOOK none = SetWindowsHook(WH_MSGFILTER, SecondHook);
  EXPECT_FALSE(none);
  firstNext = SetWindowsHook(WH_MSGFILTER, FirstHook);
  EXPECT_TRUE(firstNext);
  MSG msg{};
  EXPECT_TRUE(CallMsgFilter(&msg, 0));
  EXPECT_EQ(hookCalls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, FirstHook));
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, SecondHook));
  EXPECT_FALSE(CallMsgFilter(&msg, 0));
}

TEST_F(CoreTest, RegisteredMessagesAreSharedByName) {
  UINT a = RegisterWindowMessage("ScreenSaver.Bildsvep");
  EXPECT_GE(a, 0xC000u);
  // The lookup ignores case, so both spellings give one number.
  EXPECT_EQ(RegisterWindowMessage("screensaver.bildsvep"), a);
  EXPECT_NE(RegisterWindowMessage("Other"), a);
}

TEST_F(CoreTest, CursorStaysOnTheScreen) {
  // Both coordinates are clamped on a 640 wide screen: 700 becomes 639 and -5 becomes 0.
  SetCursorPos(700, -5);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 639);
  EXPECT_EQ(p.y, 0);
}

// A period of 0 would be due again at once for ever, and one of 2^31 ms or more would read as
// overdue: the loop must still wait between messages and give the other timers their turn.
TEST_F(CoreTest, TimersOfPeriodZeroOrBeyondHalfTheClockLetTheLoopWait) {
  HWND w = MakeWindow(RecordingProc, "PeriodClass");
  SetTimer(w, 1, 0, nullptr);
  MSG msg;
  std::vector<DWORD> times;
  while (times.size() < 4 && GetMessage(&msg, HWND(), 0, 0))
    if (msg.message == WM_TIMER) times.push_back(GetTickCount());
  ASSERT_EQ(times.size(), 4u);
  // Strictly later ticks show that the clock moved between messages, so the loop did wait.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << i;
  KillTimer(w, 1);

  // As signed 32-bit numbers all three are negative, from -1 to the lowest value, 0x80000000.
  for (UINT period : {0xFFFFFFFFu, 0x80000001u, 0x80000000u}) {
    SCOPED_TRACE(period);
    SetTimer(w, 2, period, nullptr);
    SetTimer(w, 3, 50, nullptr);
    DWORD start = GetTickCount();
    for (int n = 1; n <= 5; ++n) {
      ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
      while (msg.message != WM_TIMER) ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
      // The long timer must neither fire nor hold up the short one, which ticks at 50, 100 and so
      // on to 250.
      EXPECT_EQ(msg.wParam, 3u);
      EXPECT_EQ(GetTickCount() - start, 50u * n);
    }
    KillTimer(w, 2);
    KillTimer(w, 3);
  }
  DestroyWindow(w);
}

namespace {
struct FocusEvent {
  HWND window;
  UINT message;
  HWND other;
  // Lets the test compare whole vectors, so a missing, extra or misplaced event fails it.
  bool operator==(const FocusEvent&) const = default;
};
std::vector<FocusEvent> focusEvents;
// For both messages wParam carries the other window of the change: the one losing the focus on
// WM_SETFOCUS, the one gaining it on WM_KILLFOCUS.
LRESULT FocusRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETFOCUS || m == WM_KILLFOCUS)
    focusEvents.push_back({w, m, HandleFromParam<HWND>(wp)});
  return DefWindowProc(w, m, wp, lp);
}
}  // namespace

// The focus set on a control of a window that is not active: activating that window first gives
// the focus to the window itself, so the control takes it from there, and every window that got
// WM_SETFOCUS gets its WM_KILLFOCUS.
TEST_F(CoreTest, FocusOnAControlOfAnInactiveWindowComesInPairs) {
  HWND a = MakeWindow(FocusRecordingProc, "FocusA", WS_POPUP | WS_VISIBLE);
  HWND control = CreateWindowEx(0, "FocusA", "", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, a, HMENU(7),
                                HINSTANCE(1), nullptr);
  HWND b = MakeWindow(FocusRecordingProc, "FocusB", WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(GetActiveWindow(), b);
  ASSERT_EQ(GetFocus(), b);
  // Showing the two windows has already moved the focus; those events are not part of the check.
  focusEvents.clear();
  // Returns the holder from before the call, b, and not a, which has the focus only in passing.
  EXPECT_EQ(SetFocus(control), b);
  const std::vector<FocusEvent> expected = {{b, WM_KILLFOCUS, a},
                                            {a, WM_SETFOCUS, b},
                                            {a, WM_KILLFOCUS, control},
                                            {control, WM_SETFOCUS, a}};
  EXPECT_EQ(focusEvents, expected);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), control);
  DestroyWindow(b);
  DestroyWindow(a);
}
