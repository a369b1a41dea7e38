// The show-now preview. The dialog's timer fills and empties the thirty slots; each slot's
// window paints its picture and draws a new display time with every paint. Only the part of a
// picture that fits the screen is read and kept, so thirty large pictures cost thirty
// screenfuls at most.
#include "ui/show_now.h"

#include <cstdlib>
#include <string>

#include "bitmap/loader.h"
#include "engine/sound.h"

using namespace win;

// --- module state of the preview ---
HWND showNowDialog;
HWND showNowOwner;
uint16_t showNowSeconds = 4;
uint16_t showNowCount = 1;
ShowNowSlot showNowSlots[kShowNowSlots];

namespace {

constexpr uintptr_t kShowNowTemplate = 111;
constexpr int kSecondsBar = 1034, kSecondsText = 1035;
constexpr int kCountBar = 1036, kCountText = 1037;
constexpr int kListChooser = 1024, kFirstListBox = 1002, kListCount = 3;
constexpr uint16_t kFewestSeconds = 2, kMostSeconds = 300;
constexpr uint16_t kFewestPictures = 1, kMostPictures = 30;
// Holds only until the first paint, when PaintSlot draws a duration of its own.
constexpr uint32_t kFirstDisplayTime = 5000;
constexpr LRESULT kNoActivate = 3;  // MA_NOACTIVATE

// Whole seconds on top of the chosen pause: with showNowSeconds 4 and a remainder of 3 the result
// is (3 + 4) * 1000 = 7000.
uint32_t PauseMilliseconds() {
  return static_cast<uint32_t>(RandomNumber() % 4 + showNowSeconds) * 1000;
}

void TracePause(int slot) {
  seam::TraceEvent("preview-pause")
      .Int("slot", slot)
      .Int("duration", showNowSlots[slot].duration)
      .Emit();
}

// Wrap-safe: the time since the phase began, so a phase that spans the clock's wrap still lasts
// its duration.
bool SlotDue(const ShowNowSlot& slot, uint32_t now) { return now - slot.start > slot.duration; }

// Clears the handles after deleting them, so a further call on a slot that is already empty
// deletes nothing twice.
void DiscardPicture(ShowNowSlot& slot) {
  if (slot.picture) DeleteObject(slot.picture);
  if (slot.palette) DeleteObject(slot.palette);
  slot.picture = HBITMAP();
  slot.palette = HPALETTE();
}

// The window text is the slot number; only a window of our own slots counts.
ShowNowSlot* SlotOf(HWND window) {
  std::string text;
  if (GetWindowText(window, text, 5) <= 0) return nullptr;
  char* end = nullptr;
  long i = std::strtol(text.c_str(), &end, 10);
  // Text after the digits, a number outside 0..29 or a window other than the slot's own gives
  // null. While CreateWindow is still running the slot has no window yet, so messages sent during
  // creation find no slot either.
  if (*end || i < 0 || i >= kShowNowSlots || showNowSlots[i].window != window) return nullptr;
  return &showNowSlots[i];
}

// The list box of the list chosen in the configuration dialog.
HWND CurrentListBox() {
  if (!showNowOwner) return HWND();
  LRESULT chosen = SendDlgItemMessage(showNowOwner, kListChooser, CB_GETCURSEL, 0, 0);
  // CB_ERR is negative, so without a selection there is no list; choices 0, 1 and 2 lead to
  // controls 1002, 1003 and 1004.
  if (chosen < 0 || chosen >= kListCount) return HWND();
  return GetDlgItem(showNowOwner, kFirstListBox + static_cast<int>(chosen));
}

std::string ListEntry(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::string();
  // One byte more than the length, for the terminator that LB_GETTEXT writes; returning through
  // c_str() leaves it out of the result.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return text.c_str();
}

// Selects `palette` into the window's context as a foreground palette and realizes it; true
// when that changed the system palette.
bool RealizeIn(HWND window, HPALETTE palette) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  UINT changed = RealizePalette(dc);
  // The slot's palette must not stay selected in this context, because DiscardPicture deletes it
  // later.
  if (previous) SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
  return changed != 0;
}

// Expects an empty slot: the handles stored here replace the old ones without deleting them. A
// return before the slot is filled leaves start and duration alone, so the slot stays due and a
// later tick tries again.
void ChooseSlotPicture(int i) {
  ShowNowSlot& slot = showNowSlots[i];
  if (!slot.window) return;
  HWND list = CurrentListBox();
  LRESULT entries = list ? SendMessage(list, LB_GETCOUNT, 0, 0) : 0;
  seam::TraceEvent choice("preview-choice");
  choice.Int("slot", i).Int("entries", entries > 0 ? entries : 0);
  if (entries <= 0) {
    choice.Emit();
    return;
  }
  std::string path = ListEntry(list, RandomNumber() % static_cast<int>(entries));
  choice.Str("path", path);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // Only the part that a window inside the screen shows is ever read and kept.
  HPALETTE palette;
  HBITMAP picture = LoadPicturePart(path, screenWidth - 2, screenHeight - 2, &palette);
  BITMAP size;
  if (picture && !GetObject(picture, sizeof size, &size)) {
    DeleteObject(picture);
    picture = HBITMAP();
  }
  int width = 0, height = 0;
  if (picture) {
    width = size.bmWidth;
    height = size.bmHeight;
  }
  choice.Bool("loaded", static_cast<bool>(picture)).Emit();
  if (!picture) {
    if (palette) DeleteObject(palette);
    return;
  }
  slot.picture = picture;
  slot.palette = palette;
  slot.width = static_cast<int16_t>(width);
  slot.height = static_cast<int16_t>(height);
  // The 2 is the room for WS_BORDER, one pixel on each side, and matches the 2 taken off the
  // screen size for the loader.
  const int windowWidth = width + 2, windowHeight = height + 2;
  int x = 0, y = 0;
  // On a screen 800 wide, a picture 100 wide has a window of 102, and x is a remainder of 698, at
  // most 697. A window as wide as the screen stays at 0, which also avoids a remainder by zero.
  if (windowWidth < screenWidth) x = RandomNumber() % (screenWidth - windowWidth);
  if (windowHeight < screenHeight) y = RandomNumber() % (screenHeight - windowHeight);
  PlayPictureSound(path);
  if (palette) {
    HWND active = GetActiveWindow();
    if (active && RealizeIn(active, palette)) InvalidateRect(active, nullptr, TRUE);
  }
  // The slot is filled before its window is shown, since PaintSlot draws from the slot.
  SetWindowPos(slot.window, HWND_TOPMOST, x, y, windowWidth, windowHeight,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Read afresh instead of using the tick's time: loading the picture may have taken a while, and
  // that must not come off its display time.
  slot.start = GetTickCount();
  slot.duration = kFirstDisplayTime;
  seam::TraceEvent("preview-shown")
      .Int("slot", i)
      .Str("path", path)
      .Int("x", x)
      .Int("y", y)
      .Int("width", width)
      .Int("height", height)
      .Emit();
}

void EndSlotPicture(int i, uint32_t now) {
  ShowNowSlot& slot = showNowSlots[i];
  DiscardPicture(slot);
  // SWP_NOMOVE and SWP_NOSIZE make this call ignore the zeros; the next call leaves out SWP_NOSIZE
  // and so shrinks the window to nothing.
  SetWindowPos(slot.window, HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // A hidden window keeps no screenful of pixels for a picture it no longer shows.
  SetWindowPos(slot.window, HWND(), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  seam::TraceEvent("preview-gone").Int("slot", i).Emit();
  // With the picture's palette gone, the active window gets the chance to realize its own again.
  if (HWND active = GetActiveWindow()) SendMessage(active, WM_QUERYNEWPALETTE, 0, 0);
  slot.start = now;
  slot.duration = PauseMilliseconds();
  TracePause(i);
}

// Takes each due slot one step further: a shown picture ends, an empty slot gets one, never both
// in the same tick. Slots from showNowCount upwards still end their picture but get no new one,
// which is how a lower count takes effect.
void TickShowNow() {
  const uint32_t now = GetTickCount();
  for (int i = 0; i < kShowNowSlots; ++i) {
    ShowNowSlot& slot = showNowSlots[i];
    if (!SlotDue(slot, now)) continue;
    if (slot.picture)
      EndSlotPicture(i, now);
    else if (i < showNowCount)
      ChooseSlotPicture(i);
  }
}

void ShowValue(HWND dialog, int bar, int text, uint16_t value) {
  SetScrollPos(GetDlgItem(dialog, bar), SB_CTL, value, TRUE);
  SetDlgItemInt(dialog, text, value, FALSE);
}

uint16_t Clamp(int value, uint16_t low, uint16_t high) {
  return static_cast<uint16_t>(value < low ? low : value > high ? high : value);
}

// The new value for a scroll code; `tracking` is set for the thumb being dragged.
uint16_t Scrolled(uint16_t value, WORD code, WORD position, uint16_t low, uint16_t high,
                  uint16_t page, bool* tracking) {
  *tracking = false;
  switch (code) {
    case SB_LINELEFT: return value > low ? value - 1 : value;
    case SB_LINERIGHT: return value < high ? value + 1 : value;
    // Comparing first keeps the result from falling below low: 13 seconds become 3, while 12 and
    // less become 2.
    case SB_PAGELEFT: return value > low + page ? value - page : low;
    case SB_PAGERIGHT: return value < high - page ? value + page : high;
    case SB_THUMBPOSITION: return Clamp(position, low, high);
    // While the thumb is dragged the setting keeps its value and the callers update only the
    // number; SB_THUMBPOSITION brings the final value.
    case SB_THUMBTRACK: *tracking = true; return value;
    case SB_TOP: return low;
    case SB_BOTTOM: return high;
    default: return value;
  }
}

void ScrollSeconds(HWND dialog, WORD code, WORD position) {
  bool tracking;
  showNowSeconds = Scrolled(showNowSeconds, code, position, kFewestSeconds, kMostSeconds, 10,
                            &tracking);
  if (tracking) {
    SetDlgItemInt(dialog, kSecondsText, position, FALSE);
    return;
  }
  ShowValue(dialog, kSecondsBar, kSecondsText, showNowSeconds);
  const int32_t s = showNowSeconds;
  for (int i = 0; i < kShowNowSlots; ++i) {
    ShowNowSlot& slot = showNowSlots[i];
    if (slot.picture) continue;
    // Later slots lose more of the pause. With s 4 and a remainder of 2, slot 0 gets 6000 and slot
    // 29 gets 6000 - 116000 / 31 = 2259. As i stays below 31, the result stays above zero. The
    // slot's start is not touched, so the pause counts from when the phase began.
    int32_t pause = (RandomNumber() % 4 + s) * 1000 - (s * 1000 * i) / 31;
    slot.duration = static_cast<uint32_t>(pause);
    TracePause(i);
  }
}

void ScrollCount(HWND dialog, WORD code, WORD position) {
  const int32_t before = showNowCount;
  bool tracking;
  showNowCount = Scrolled(showNowCount, code, position, kFewestPictures, kMostPictures, 5,
                          &tracking);
  if (tracking) {
    SetDlgItemInt(dialog, kCountText, position, FALSE);
    return;
  }
  ShowValue(dialog, kCountBar, kCountText, showNowCount);
  const int32_t s = showNowSeconds, after = showNowCount;
  // One more than the change, so the divisor is never zero and the share taken off below stays
  // under s * 1000.
  const int32_t steps = std::abs(after - before) + 1;
  // New slots come in staggered instead of all at once.
  for (int32_t i = before + 1; i < after; ++i) {
    ShowNowSlot& slot = showNowSlots[i];
    if (slot.picture) continue;
    int32_t pause = (RandomNumber() % 4 + s) * 1000 - (s * 1000 * (i - before)) / steps;
    slot.duration = static_cast<uint32_t>(pause);
    TracePause(static_cast<int>(i));
  }
}

BOOL OpenShowNow(HWND dialog, HWND owner) {
  showNowDialog = dialog;
  showNowOwner = owner;
  showNowSeconds = 4;
  showNowCount = 1;
  const uint32_t now = GetTickCount();
  for (int i = 0; i < kShowNowSlots; ++i) {
    ShowNowSlot& slot = showNowSlots[i];
    slot = ShowNowSlot{};
    slot.start = now;
    slot.duration = PauseMilliseconds();
    TracePause(i);
  }
  // Done before the owner is hidden and the windows are made, so a failure here has neither to
  // undo; CloseShowNow still runs on WM_DESTROY.
  if (!SetTimer(dialog, kShowNowTimer, 200, nullptr)) {
    // Without its timer the preview would never show anything.
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (owner) ShowWindow(owner, SW_HIDE);
  SetDlgItemInt(dialog, kSecondsText, showNowSeconds, FALSE);
  SetScrollRange(GetDlgItem(dialog, kSecondsBar), SB_CTL, kFewestSeconds, kMostSeconds, FALSE);
  SetScrollPos(GetDlgItem(dialog, kSecondsBar), SB_CTL, showNowSeconds, TRUE);
  SetDlgItemInt(dialog, kCountText, showNowCount, FALSE);
  SetScrollRange(GetDlgItem(dialog, kCountBar), SB_CTL, kFewestPictures, kMostPictures, FALSE);
  SetScrollPos(GetDlgItem(dialog, kCountBar), SB_CTL, showNowCount, TRUE);
  HINSTANCE instance = HandleFromParam<HINSTANCE>(GetWindowWord(dialog, GWW_HINSTANCE));
  for (int i = 0; i < kShowNowSlots; ++i)
    showNowSlots[i].window = CreateWindow("ShowNowWindow", std::to_string(i).c_str(),
                                          WS_POPUP | WS_BORDER, 0, 0, 0, 0, HWND(), HMENU(),
                                          instance, nullptr);
  SeedRandom(GetTickCount());
  return TRUE;
}

void CloseShowNow(HWND dialog) {
  if (showNowOwner) ShowWindow(showNowOwner, SW_SHOW);
  for (ShowNowSlot& slot : showNowSlots) {
    if (slot.window) DestroyWindow(slot.window);
    slot.window = HWND();
  }
  // The pictures go after all the windows, so no window is left that could paint from a deleted
  // bitmap.
  for (ShowNowSlot& slot : showNowSlots) DiscardPicture(slot);
  KillTimer(dialog, kShowNowTimer);
  showNowOwner = HWND();
  showNowDialog = HWND();
}

void PaintSlot(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint run even without a slot or a picture; otherwise the area would stay
  // invalid and WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  ShowNowSlot* slot = SlotOf(window);
  if (dc && slot && slot->picture) {
    if (HDC memory = CreateCompatibleDC(dc)) {
      HGDIOBJ oldBitmap = SelectObject(memory, slot->picture);
      HPALETTE oldMemoryPalette, oldWindowPalette;
      if (slot->palette) {
        oldMemoryPalette = SelectPalette(memory, slot->palette, FALSE);
        // TRUE selects it as a background palette, so painting does not claim the system palette
        // for this window.
        oldWindowPalette = SelectPalette(dc, slot->palette, TRUE);
        RealizePalette(dc);
      }
      BitBlt(dc, 0, 0, slot->width, slot->height, memory, 0, 0, SRCCOPY);
      if (oldWindowPalette) SelectPalette(dc, oldWindowPalette, TRUE);
      if (oldMemoryPalette) SelectPalette(memory, oldMemoryPalette, FALSE);
      SelectObject(memory, oldBitmap);
      DeleteDC(memory);
    }
  }
  EndPaint(window, &paint);
  // Each paint gives the picture its time on the screen anew, counted from when it was shown.
  if (slot && slot->picture) {
    slot->duration = 3500 + static_cast<uint32_t>(RandomNumber() % 3000);
    seam::TraceEvent("preview-display")
        .Int("slot", static_cast<int>(slot - showNowSlots))
        .Int("duration", slot->duration)
        .Emit();
  }
}

void PaletteChanged(HWND window) {
  ShowNowSlot* slot = SlotOf(window);
  // Realizing can change what the system palette's entries show, so pixels drawn earlier may no
  // longer match and the window is painted again.
  if (slot && slot->palette && RealizeIn(window, slot->palette))
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

int RunShowNow(HWND configDialog) {
  HINSTANCE instance = HandleFromParam<HINSTANCE>(GetWindowWord(configDialog, GWW_HINSTANCE));
  DLGPROC proc = MakeProcInstance(SHOWNOWBOX, instance);
  if (!proc) return -1;
  // Returns only after the dialog has ended, so the procedure instance is no longer in use when it
  // is freed.
  int result = DialogBoxParam(instance, kShowNowTemplate, configDialog, proc,
                              static_cast<LPARAM>(ToParam(configDialog)));
  FreeProcInstance(proc);
  return result;
}

BOOL SHOWNOWBOX(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OpenShowNow(dialog, HandleFromParam<HWND>(lParam));
    case WM_TIMER:
      if (wParam != kShowNowTimer) return FALSE;
      TickShowNow();
      return TRUE;
    case WM_HSCROLL: {
      int bar = GetDlgCtrlID(HandleFromParam<HWND>(lParam));
      if (bar == kSecondsBar)
        ScrollSeconds(dialog, LOWORD(wParam), HIWORD(wParam));
      else if (bar == kCountBar)
        ScrollCount(dialog, LOWORD(wParam), HIWORD(wParam));
      else
        return FALSE;
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      // Only ends the dialog; windows, pictures and timer are released when WM_DESTROY follows.
      EndDialog(dialog, 1);
      return TRUE;
    case WM_DESTROY: CloseShowNow(dialog); return TRUE;
    default: return FALSE;
  }
}

LRESULT SHOWNOWWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintSlot(window); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers the whole client area
    // The dialog keeps the keyboard: a click on a picture only ends the picture.
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A duration of 0 makes the slot due; the picture itself is freed by the tick, not here.
      if (ShowNowSlot* slot = SlotOf(window)) slot->duration = 0;
      break;
    case WM_QUERYNEWPALETTE: PaletteChanged(window); break;
    case WM_PALETTECHANGED:
      // Realizing a palette sends this message to the window that did it too; answering its own
      // would go round in circles.
      if (HandleFromParam<HWND>(wParam) != window) PaletteChanged(window);
      break;
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
