// The help viewer (WinHelp): a captioned window with a pane that shows the topic's title and
// text, a scroll bar beside it and a Stäng button below. Esc, Stäng or Close on the system menu
// end it; the arrow and page keys, Home and End scroll the text.
#include "platform/help/help.h"

#include <algorithm>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/seams.h"
#include "platform/user/constants.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"

namespace win::help {
namespace {

constexpr char kViewerClass[] = "HelpViewer";
constexpr char kPaneClass[] = "HelpViewerText";
constexpr char kCaptionPrefix[] = "Hjälp – ";
constexpr char kCloseText[] = "Stäng";
constexpr int kWidth = 420;
constexpr int kHeight = 340;
constexpr int kScreenGap = 16;  // from the screen's right and top edges
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kPaneId = 100;
constexpr int kScrollBarId = 101;
constexpr int kTitlePoints = 12;
constexpr int kTextPoints = 10;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

// --- module state: at most one viewer ---
HWND viewer;
// Set by MakeChildren and cleared by OnDestroy, like the scroll bar below.
HWND pane;
HWND scrollBar;
const Topic* topic = nullptr;
HFONT titleFont;
HFONT textFont;
int scrollTop = 0;      // pixels of the laid-out topic above the pane's top edge
int contentHeight = 0;  // the whole topic laid out at the pane's width
int titleHeight = 0;
// Start value until Layout reads the text font's height; it also stays in use when the metrics
// cannot be had.
int lineHeight = 16;

int PaneHeight() {
  RECT r;
  GetClientRect(pane, &r);
  return r.bottom - r.top;
}

// The largest value scrollTop may take: content of 652 pixels in a pane of 250 gives 402, and a
// topic that fits gives 0.
int MostScroll() {
  return std::max(0, contentHeight - PaneHeight());
}

// Where the title and the text go in the pane at scroll position 0.
void TextRects(RECT* title, RECT* text) {
  RECT client;
  GetClientRect(pane, &client);
  *title = RECT{kMargin, kMargin, client.right - kMargin, kMargin + titleHeight};
  // One text line of space separates title and text. Layout counts the same gap in contentHeight,
  // so the two must change together.
  int top = title->bottom + lineHeight;
  *text = RECT{kMargin, top, client.right - kMargin, std::max(top, client.bottom)};
}

// Measures the topic with each font through DT_CALCRECT, which draws nothing. The width, the pane
// less both margins, is the one TextRects gives for drawing, so lines break at the same places in
// both. Needs topic, pane and fonts to be set.
void Layout() {
  HDC dc = GetDC(pane);
  if (!dc) return;
  RECT client;
  GetClientRect(pane, &client);
  RECT measure{0, 0, client.right - 2 * kMargin, 0};
  HGDIOBJ old = SelectObject(dc, titleFont);
  titleHeight = DrawText(dc, topic->title, -1, &measure, kTextFormat | DT_CALCRECT);
  SelectObject(dc, textFont);
  TEXTMETRIC tm;
  // Never below 1, so that a line step in OnScrollKey or OnScrollBar always asks for a move.
  if (GetTextMetrics(dc, &tm)) lineHeight = std::max(1, tm.tmHeight);
  measure = RECT{0, 0, client.right - 2 * kMargin, 0};
  int textHeight = DrawText(dc, topic->text, -1, &measure, kTextFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(pane, dc);
  // With a title of 20, a line of 16 and a text of 600 pixels this is 8 + 20 + 16 + 600 + 8 = 652.
  contentHeight = kMargin + titleHeight + lineHeight + textHeight + kMargin;
}

// Keys and scroll bar both move the text through here, so callers may pass positions out of range:
// with a limit of 402, a line of 16 down from 395 asks for 411 and stops at 402. An unchanged
// position returns early and repaints nothing.
void ScrollTo(int position) {
  position = std::clamp(position, 0, MostScroll());
  if (position == scrollTop) return;
  scrollTop = position;
  SetScrollPos(scrollBar, SB_CTL, scrollTop, TRUE);
  InvalidateRect(pane, nullptr, TRUE);
}

// The order matters: Layout reads topic, and MostScroll reads the contentHeight that Layout
// computes. The position is set directly because ScrollTo would return early at 0 and leave the
// old topic on the pane. Only the pointer is kept, so the topic must outlive the viewer.
void ShowTopic(const Topic* t) {
  topic = t;
  std::string caption = std::string(kCaptionPrefix) + t->title;
  SetWindowText(viewer, caption.c_str());
  Layout();
  scrollTop = 0;
  // No redraw here; the position call that follows redraws the bar once, with both values in
  // place.
  SetScrollRange(scrollBar, SB_CTL, 0, MostScroll(), FALSE);
  SetScrollPos(scrollBar, SB_CTL, 0, TRUE);
  EnableWindow(scrollBar, MostScroll() > 0);
  InvalidateRect(pane, nullptr, TRUE);
}

// --- the pane ---

void PaintPane(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // There is no topic between the pane's creation and the first ShowTopic; a paint then leaves the
  // pane white.
  if (topic) {
    RECT title, text;
    TextRects(&title, &text);
    OffsetRect(&title, 0, -scrollTop);
    OffsetRect(&text, 0, -scrollTop);
    // TextRects ends the text at the pane's bottom, and shifting moves that edge up: with a pane
    // of 250 scrolled by 200 it would lie at 50 and clip the rest. The height of the whole topic
    // is more than the text needs.
    text.bottom = text.top + contentHeight;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, titleFont);
    DrawText(dc, topic->title, -1, &title, kTextFormat);
    SelectObject(dc, textFont);
    DrawText(dc, topic->text, -1, &text, kTextFormat);
    SelectObject(dc, old);
  }
  EndPaint(window, &ps);
}

LRESULT PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintPane(window); return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills it
    // Scroll keys and Esc are handled in ViewerProc, so a click in the pane hands the focus to the
    // viewer.
    case WM_LBUTTONDOWN: SetFocus(viewer); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

// --- the viewer window ---

// Keys that scroll; false for the others.
bool OnScrollKey(WPARAM key) {
  // A page is one line less than the pane, which keeps a line of the previous page in view: 250 -
  // 16 = 234. A very low pane still moves by a whole line.
  int page = std::max(lineHeight, PaneHeight() - lineHeight);
  switch (key) {
    case VK_UP: ScrollTo(scrollTop - lineHeight); return true;
    case VK_DOWN: ScrollTo(scrollTop + lineHeight); return true;
    case VK_PRIOR: ScrollTo(scrollTop - page); return true;
    case VK_NEXT: ScrollTo(scrollTop + page); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(MostScroll()); return true;
    default: return false;
  }
}

// Line and page steps match those of OnScrollKey. The thumb position counts pixels, since
// ShowTopic sets the bar's range to 0..MostScroll().
void OnScrollBar(WORD code, int thumb) {
  int page = std::max(lineHeight, PaneHeight() - lineHeight);
  switch (code) {
    case SB_LINEUP: ScrollTo(scrollTop - lineHeight); break;
    case SB_LINEDOWN: ScrollTo(scrollTop + lineHeight); break;
    case SB_PAGEUP: ScrollTo(scrollTop - page); break;
    case SB_PAGEDOWN: ScrollTo(scrollTop + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(thumb); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(MostScroll()); break;
    default: break;
  }
}

bool MakeChildren(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  // Leaves room for the button with a margin above and below: in a client area 300 high the pane
  // ends at 261 and the button starts at 269.
  int paneBottom = client.bottom - kButtonHeight - 2 * kMargin;
  int paneRight = client.right - kMargin - scrollWidth;
  pane = CreateWindowEx(0, kPaneClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, kMargin, kMargin,
                        paneRight - kMargin, paneBottom - kMargin, window,
                        HMENU(static_cast<uint32_t>(kPaneId)), HINSTANCE(), nullptr);
  scrollBar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, paneRight,
                             kMargin, scrollWidth, paneBottom - kMargin, window,
                             HMENU(static_cast<uint32_t>(kScrollBarId)), HINSTANCE(), nullptr);
  // With IDCANCEL as its id, the button's WM_COMMAND reaches the branch of ViewerProc that
  // destroys the window.
  HWND close = CreateWindowEx(0, "BUTTON", kCloseText, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                              client.right - kMargin - kButtonWidth,
                              client.bottom - kMargin - kButtonHeight, kButtonWidth, kButtonHeight,
                              window, HMENU(static_cast<uint32_t>(IDCANCEL)), HINSTANCE(), nullptr);
  return pane && close;
}

// Returns the module to its state before OpenViewer. Runs on the viewer's WM_DESTROY, or straight
// from OpenViewer when no window was made.
void OnDestroy() {
  DeleteObject(titleFont);
  DeleteObject(textFont);
  viewer = pane = scrollBar = HWND();
  titleFont = textFont = HFONT();
  topic = nullptr;
  scrollTop = contentHeight = 0;
}

LRESULT ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 0;
      }
      if (OnScrollKey(wParam)) return 0;
      break;
    case WM_VSCROLL:
      // The low word holds the scroll code, the high word the thumb position, used only by the two
      // thumb codes.
      OnScrollBar(static_cast<WORD>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
      return 0;
    case WM_COMMAND:
      if ((wParam & 0xFFFF) == static_cast<WPARAM>(IDCANCEL)) DestroyWindow(window);
      return 0;
    case WM_ACTIVATE:
      // The focus goes to the viewer itself and not to its button, so that the arrow and page keys
      // arrive here.
      if (wParam != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_DESTROY:
      // viewer is assigned only once CreateWindowEx has returned, so a WM_DESTROY during a failed
      // creation does nothing here and OpenViewer cleans up.
      if (window == viewer) OnDestroy();
      return 0;
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterClasses() {
  // A class left from an earlier viewer stays; a second registration fails harmlessly.
  WNDCLASS wc;
  wc.lpfnWndProc = ViewerProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kViewerClass;
  RegisterClass(&wc);
  WNDCLASS pc;
  pc.lpfnWndProc = PaneProc;
  pc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  pc.lpszClassName = kPaneClass;
  RegisterClass(&pc);
}

bool OpenViewer(HWND owner) {
  RegisterClasses();
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int width = std::min(kWidth, screenWidth);
  int height = std::min(kHeight, screenHeight);
  // Top right corner: a screen of 640 by 480 gives x = 640 - 420 - 16 = 204 and y = 16. On one of
  // 320 by 240 the window shrinks to the screen and both become 0.
  int x = std::max(0, screenWidth - width - kScreenGap);
  int y = std::max(0, std::min(kScreenGap, screenHeight - height));
  titleFont = CreatePointFont("MS Sans Serif", kTitlePoints, FW_BOLD);
  textFont = CreatePointFont("MS Sans Serif", kTextPoints, FW_NORMAL);
  // Created without WS_VISIBLE; WinHelp shows it after ShowTopic has filled it.
  viewer = CreateWindowEx(0, kViewerClass, kCaptionPrefix, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                          x, y, width, height, owner, HMENU(), HINSTANCE(), nullptr);
  if (!viewer || !titleFont || !textFont || !MakeChildren(viewer)) {
    if (viewer) {
      DestroyWindow(viewer);  // frees the fonts
    } else {
      OnDestroy();
    }
    return false;
  }
  return true;
}

}  // namespace

HWND ViewerWindow() {
  return IsWindow(viewer) ? viewer : HWND();
}

}  // namespace win::help

namespace win {

BOOL WinHelp(HWND window, const char* file, UINT command, DWORD data) {
  using namespace help;
  switch (command) {
    case HELP_CONTEXT: {
      const Topic* t = FindTopic(file ? file : "", data);
      // The topic is looked up first, so an unknown one neither opens a viewer nor changes an open
      // one. The owner counts only when a viewer is made.
      bool ok = t && (ViewerWindow() || OpenViewer(window));
      if (ok) {
        ShowTopic(t);
        ShowWindow(viewer, SW_SHOWNORMAL);
        SetWindowPos(viewer, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetActiveWindow(viewer);
        SetFocus(viewer);
      }
      seam::TraceEvent("help")
          .Str("command", "context")
          .Str("file", file ? file : "")
          .Int("context", data)
          .Bool("shown", ok)
          .Emit();
      return ok ? TRUE : FALSE;
    }
    case HELP_QUIT: {
      // Noted before DestroyWindow, because OnDestroy clears viewer. Quitting with no viewer open
      // still returns TRUE.
      bool open = ViewerWindow() != HWND();
      if (open) DestroyWindow(viewer);
      seam::TraceEvent("help").Str("command", "quit").Bool("closed", open).Emit();
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace win
