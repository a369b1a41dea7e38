// The single-line edit control: caret, selection by mouse and keyboard, Home/End/arrows,
// Backspace/Delete, a character limit, password masking, lower-casing, horizontal scrolling,
// cut/copy/paste inside the program; EN_UPDATE then EN_CHANGE after every change.
#include <algorithm>
#include <map>

#include "platform/internal/secret.h"
#include "platform/kernel/kernel.h"
#include "platform/user/draw3d.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Runs the edit control: EditProc turns window messages into changes of the EditState kept for
// that window, then invalidates the field so that Paint draws it from the state. Typing, pasting,
// cutting and EM_REPLACESEL go through Replace, which checks the new text against style, limit and
// width before it stores anything; WM_SETTEXT has its own path. Changed then tells the parent,
// whose handler may destroy the window, so nothing reads the state after it. Positions count
// characters; text becomes bytes for drawing, measuring and WM_GETTEXT.
constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;

using internal::SecretText;

// A password's characters pass through here: every buffer that holds them is wiped when it
// goes. The field's own text is reserved large enough never to lie within the state itself.
struct EditState {
  EditState() { text.reserve(32); }
  SecretText text;
  // Positions lie between characters, from 0 to the text's length. The caret is the end that moves
  // and may stand before the anchor; equal values mean no selection.
  int anchor = 0, caret = 0;  // the selection runs between them
  int limit = kDefaultLimit;
  int scroll = 0;  // first character shown
  bool focused = false;
  // True while a drag selects: set by the press, cleared by the release or by losing the focus.
  bool tracking = false;
};
// Keyed by handle value. A map keeps its entries in place, so a reference from State stays valid
// while other fields come and go, until WM_NCDESTROY erases the entry.
std::map<uint32_t, EditState> states;
std::u32string clipboard;  // the program's own; no other program shares it

// Makes an empty state for a handle it has not met. After a call that may destroy the window, ask
// IsWindow first, or a dead field gets an entry again.
EditState& State(HWND w) {
  return states[w.value];
}
DWORD Style(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}

// A password gives one star per character, so caret and selection positions index the shown text
// just as they do the real one.
std::u32string Shown(HWND w, const EditState& s) {
  if (Style(w) & ES_PASSWORD) return std::u32string(s.text.size(), U'*');
  return std::u32string(s.text);
}

// Measures in the control's own font, as Paint draws. The extent call takes the count of encoded
// bytes, not of characters.
int TextWidth(HWND w, const std::u32string& t) {
  HDC dc = GetDC(w);
  HGDIOBJ old = UseControlFont(dc, w);
  std::string u = Encode(t);
  SIZE size;
  GetTextExtentPoint(dc, u.c_str(), static_cast<int>(u.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  return size.cx;
}

int ClientWidth(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return r.right - 2 * kMargin;
}

// x of character position i in client coordinates.
int XOf(HWND w, const EditState& s, int i) {
  // Both widths start at the first character, and the part scrolled off is subtracted: with 50 up
  // to i and 30 up to the scroll position, x is 2 + 50 - 30 = 22.
  std::u32string shown = Shown(w, s);
  return kMargin + TextWidth(w, shown.substr(0, i)) - TextWidth(w, shown.substr(0, s.scroll));
}

// Gives the position nearest to x by comparing it with each character's middle: for a character
// from 10 to 18, x = 13 falls before it and x = 14 after it. Beyond the last middle the answer is
// the end of the text.
int HitTest(HWND w, const EditState& s, int x) {
  std::u32string shown = Shown(w, s);
  int n = static_cast<int>(shown.size());
  for (int i = s.scroll; i < n; ++i) {
    int mid = (XOf(w, s, i) + XOf(w, s, i + 1)) / 2;
    if (x < mid) return i;
  }
  return n;
}

// Scrolls left straight to the caret, or right one character at a time until the caret is inside
// the right margin. The loop ends at the caret at the latest, so a very narrow field cannot run it
// past the text.
void KeepCaretVisible(HWND w, EditState& s) {
  if (s.caret < s.scroll) s.scroll = s.caret;
  std::u32string shown = Shown(w, s);
  while (s.scroll < s.caret && XOf(w, s, s.caret) > kMargin + ClientWidth(w)) ++s.scroll;
  if (s.scroll > static_cast<int>(shown.size())) s.scroll = static_cast<int>(shown.size());
}

void Redraw(HWND w) {
  InvalidateRect(w, nullptr, FALSE);
}

void Changed(HWND w) {
  NotifyParent(w, EN_UPDATE);
  // The parent's EN_UPDATE handler may have destroyed the field.
  if (!IsWindow(w)) return;
  Redraw(w);
  NotifyParent(w, EN_CHANGE);
}

int SelStart(const EditState& s) {
  return std::min(s.anchor, s.caret);
}
int SelEnd(const EditState& s) {
  return std::max(s.anchor, s.caret);
}

// Replaces the selection; false when the limit or the width refuses the new text.
bool Replace(HWND w, std::u32string_view with) {
  EditState& s = State(w);
  // A copy, so that case conversion and trimming leave the caller's text alone, which may be the
  // clipboard itself.
  SecretText in(with);
  // Covers ASCII and Latin-1, where the two cases lie 0x20 apart: 0xC9 becomes 0xE9. 0xD7 is the
  // multiplication sign and has no lower case.
  if (Style(w) & ES_LOWERCASE)
    for (char32_t& c : in)
      if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  // The same distance backwards. 0xF7 is the division sign, and 0xFF is left out because its
  // capital lies outside Latin-1.
  if (Style(w) & ES_UPPERCASE)
    for (char32_t& c : in)
      if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
  // A password is kept as ANSI bytes, where a character the code page lacks becomes "?" and
  // different passwords would become one: such a character is refused, as it could not be typed.
  if ((Style(w) & ES_PASSWORD) &&
      !std::all_of(in.begin(), in.end(), [](char32_t c) { return IsAnsiCharacter(c); })) {
    MessageBeep(0);
    return false;
  }
  int start = SelStart(s), end = SelEnd(s);
  // The selection is about to go, so its length counts as free: limit 10, text 8 and selection 3
  // leave room for 5.
  int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
  if (static_cast<int>(in.size()) > room) {
    // Text that is too long is cut to what fits. Room is negative when the limit was lowered below
    // the present length; a deletion, whose new text is empty, still goes through then.
    in.resize(std::max(room, 0));
    if (in.empty() && !with.empty()) {
      MessageBeep(0);
      NotifyParent(w, EN_MAXTEXT);
      return false;
    }
  }
  SecretText next = s.text.substr(0, start);
  next += in;
  next += std::u32string_view(s.text).substr(end);
  // A deletion skips the width test, so text that is already too wide can still be shortened.
  if (!(Style(w) & ES_AUTOHSCROLL) && !in.empty()) {
    // Without horizontal scrolling the text must fit the field.
    std::u32string shown =
        (Style(w) & ES_PASSWORD) ? std::u32string(next.size(), U'*') : std::u32string(next);
    if (TextWidth(w, shown) > ClientWidth(w)) {
      MessageBeep(0);
      return false;
    }
  }
  // Nothing was changed up to here, so each refusal above leaves text and selection as they were.
  s.text = next;
  s.caret = s.anchor = start + static_cast<int>(in.size());
  KeepCaretVisible(w, s);
  Changed(w);
  return true;
}

// Clamps the target, so callers may pass caret - 1 or caret + 1 without looking at the ends. With
// extend the anchor stays and the selection grows or shrinks.
void MoveCaret(HWND w, int to, bool extend) {
  EditState& s = State(w);
  to = std::clamp(to, 0, static_cast<int>(s.text.size()));
  s.caret = to;
  if (!extend) s.anchor = to;
  KeepCaretVisible(w, s);
  Redraw(w);
}

void Copy(HWND w) {
  EditState& s = State(w);
  if (Style(w) & ES_PASSWORD) return;  // a password is never copied out
  // An empty selection leaves the clipboard's former content in place.
  if (SelEnd(s) > SelStart(s))
    clipboard =
        std::u32string(std::u32string_view(s.text).substr(SelStart(s), SelEnd(s) - SelStart(s)));
}

LRESULT OnKeyDown(HWND w, WPARAM vk) {
  EditState& s = State(w);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  // Control with Alt is AltGr, which types characters: no shortcut of the field.
  bool ctrl = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow first collapses a selection to its end on that side instead of
      // moving by a character.
      if (!shift && SelEnd(s) > SelStart(s))
        MoveCaret(w, SelStart(s), false);
      else
        MoveCaret(w, s.caret - 1, shift);
      break;
    case VK_RIGHT:
      if (!shift && SelEnd(s) > SelStart(s))
        MoveCaret(w, SelEnd(s), false);
      else
        MoveCaret(w, s.caret + 1, shift);
      break;
    case VK_HOME: MoveCaret(w, 0, shift); break;
    case VK_END: MoveCaret(w, static_cast<int>(s.text.size()), shift); break;
    case VK_BACK:
      if (SelEnd(s) == SelStart(s)) {
        if (s.caret == 0) break;
        // Selects the character before the caret and lets Replace remove it: with the caret at 3
        // the selection is 2 to 3, and the caret ends at 2.
        s.anchor = s.caret - 1;
      }
      Replace(w, U"");
      break;
    case VK_DELETE:
      if (shift) {
        Copy(w);
        if (Style(w) & ES_PASSWORD) break;  // a cut, which a password field refuses
      } else if (SelEnd(s) == SelStart(s)) {
        if (s.caret >= static_cast<int>(s.text.size())) break;
        s.anchor = s.caret + 1;
      }
      Replace(w, U"");
      break;
    case VK_INSERT:
      if (ctrl)
        Copy(w);
      else if (shift)
        Replace(w, clipboard);
      break;
    case 'C':
      if (ctrl) Copy(w);
      break;
    case 'X':
      if (ctrl) {
        Copy(w);
        if (!(Style(w) & ES_PASSWORD)) Replace(w, U"");
      }
      break;
    case 'V':
      if (ctrl) Replace(w, clipboard);
      break;
    default: break;
  }
  return 0;
}

LRESULT OnChar(HWND w, WPARAM c) {
  if (c < 0x20 || c == 0x7F) return 0;  // control keys come as WM_KEYDOWN
  if (Style(w) & ES_READONLY) return 0;
  // The message carries a whole code point, as input.cpp decodes it, so one message is one
  // character.
  Replace(w, std::u32string(1, static_cast<char32_t>(c)));
  return 0;
}

void Paint(HWND w) {
  EditState& s = State(w);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  bool enabled = IsWindowEnabled(w);
  Fill(dc, r, GetSysColor(COLOR_WINDOW));
  HGDIOBJ old = UseControlFont(dc, w);
  SetBkMode(dc, TRANSPARENT);
  std::u32string shown = Shown(w, s);
  int height = LineHeight(w);
  int y = (r.bottom - height) / 2;
  // The bound keeps substr from throwing should the scroll position lie past the end.
  std::u32string visible = shown.substr(std::min<size_t>(s.scroll, shown.size()));
  SetTextColor(dc, enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
  std::string u = Encode(visible);
  TextOut(dc, kMargin, y, u.c_str(), static_cast<int>(u.size()));
  bool showSelection = s.focused || (Style(w) & ES_NOHIDESEL);
  if (showSelection && SelEnd(s) > SelStart(s)) {
    // Selected text is drawn again over the plain text. The part scrolled off on the left is cut
    // away; if that is all of it, nothing is highlighted.
    int a = std::max(SelStart(s), s.scroll), b = SelEnd(s);
    if (b > a) {
      int x0 = XOf(w, s, a), x1 = XOf(w, s, b);
      Fill(dc, RECT{x0, y, x1, y + height}, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      std::string part = Encode(shown.substr(a, b - a));
      TextOut(dc, x0, y, part.c_str(), static_cast<int>(part.size()));
    }
  }
  if (s.focused) {
    int x = XOf(w, s, s.caret);
    Fill(dc, RECT{x, y, x + 1, y + height}, GetSysColor(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, old);
  EndPaint(w, &ps);
  PaintBorder(w);
}

LRESULT OnButtonDown(HWND w, LPARAM lParam, bool dbl) {
  if (GetFocus() != w) SetFocus(w);
  // SetFocus sends messages whose handlers may destroy the window.
  if (!IsWindow(w)) return 0;
  EditState& s = State(w);
  if (dbl) {
    s.anchor = 0;
    s.caret = static_cast<int>(s.text.size());
    Redraw(w);
    return 0;
  }
  int at = HitTest(w, s, static_cast<int16_t>(LOWORD(lParam)));
  MoveCaret(w, at, GetKeyState(VK_SHIFT) < 0);
  s.tracking = true;
  SetCapture(w);
  return 0;
}

LRESULT OnMouseMove(HWND w, LPARAM lParam) {
  EditState& s = State(w);
  if (!s.tracking) return 0;
  // The signed cast matters under capture: left of the field, x = -5 arrives as 0xFFFB and must
  // not become 65531.
  int x = static_cast<int16_t>(LOWORD(lParam));
  // Each move left of the field uncovers one more character, which HitTest can then return.
  if (x < 0 && s.scroll > 0) --s.scroll;
  MoveCaret(w, HitTest(w, s, x), true);
  return 0;
}

LRESULT SetSel(HWND w, WPARAM start, LPARAM end) {
  EditState& s = State(w);
  int n = static_cast<int>(s.text.size());
  int a = static_cast<int>(static_cast<intptr_t>(start)), b = static_cast<int>(end);
  if (a < 0) {
    s.anchor = s.caret;  // deselect
  } else {
    // A negative or too large end means the end of the text: 0 and -1 on five characters select 0
    // to 5.
    if (b < 0 || b > n) b = n;
    s.anchor = std::clamp(a, 0, n);
    s.caret = std::clamp(b, 0, n);
  }
  KeepCaretVisible(w, s);
  Redraw(w);
  return TRUE;
}

// Replaces everything without the width test of Replace, cuts at the limit, and puts the caret at
// the start. The parent is notified as for typing.
LRESULT SetText(HWND w, LPARAM lParam) {
  EditState& s = State(w);
  s.text = Decode<SecretText>(lParam ? reinterpret_cast<const char*>(lParam) : "");
  if (static_cast<int>(s.text.size()) > s.limit) s.text.resize(s.limit);
  if (Style(w) & ES_LOWERCASE)
    for (char32_t& c : s.text)
      if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  s.anchor = s.caret = s.scroll = 0;
  Changed(w);
  return TRUE;
}

LRESULT GetText(HWND w, WPARAM size, LPARAM buffer) {
  // The size includes the terminator, so zero leaves room for nothing, and the subtraction below
  // needs at least 1.
  if (!size || !buffer) return 0;
  const internal::SecretBytes t = Encode<internal::SecretBytes>(State(w).text);
  // Whole characters only, as many as the buffer holds with its terminator.
  size_t n = Utf8PrefixBytes(t, static_cast<int>(size) - 1);
  while (n + 1 > size) n = Utf8PrefixBytes(t, Utf8Length(std::string_view(t).substr(0, n)) - 1);
  std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), reinterpret_cast<char*>(buffer));
  reinterpret_cast<char*>(buffer)[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      State(w).text = Decode<SecretText>(cs && cs->lpszName ? cs->lpszName : "");
      return 0;
    }
    case WM_PAINT: Paint(w); return 0;
    // Claims the erasing as done, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
      StoreControlFont(w, wParam);
      if (lParam) Redraw(w);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(ControlFont(w).value);
    case WM_SETTEXT: return SetText(w, lParam);
    case WM_GETTEXT: return GetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(State(w).text.size());
    case WM_CHAR: return OnChar(w, wParam);
    case WM_KEYDOWN: return OnKeyDown(w, wParam);
    case WM_LBUTTONDOWN: return OnButtonDown(w, lParam, false);
    case WM_LBUTTONDBLCLK: return OnButtonDown(w, lParam, true);
    case WM_MOUSEMOVE: return OnMouseMove(w, lParam);
    case WM_LBUTTONUP:
      if (State(w).tracking) {
        State(w).tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS:
      State(w).focused = true;
      Redraw(w);
      NotifyParent(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      State(w).focused = false;
      // Losing the focus ends a drag too; otherwise later mouse moves would go on selecting.
      if (State(w).tracking) {
        State(w).tracking = false;
        ReleaseCapture();
      }
      Redraw(w);
      NotifyParent(w, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(w); return 0;
    case EM_SETSEL: return SetSel(w, wParam, lParam);
    case EM_GETSEL: {
      EditState& s = State(w);
      // Start in the low word, end in the high word: a selection from 2 to 5 gives 0x00050002.
      return static_cast<LRESULT>(static_cast<uint32_t>(SelStart(s)) |
                                  (static_cast<uint32_t>(SelEnd(s)) << 16));
    }
    case EM_LIMITTEXT:
      // Zero restores the default, which is also the highest limit accepted. Text already longer
      // is not cut here.
      State(w).limit =
          wParam ? static_cast<int>(std::min<WPARAM>(wParam, kDefaultLimit)) : kDefaultLimit;
      return 0;
    case EM_REPLACESEL:
      Replace(w, Decode<SecretText>(lParam ? reinterpret_cast<const char*>(lParam) : ""));
      return 0;
    case WM_CUT:
      Copy(w);
      if (!(Style(w) & ES_PASSWORD)) Replace(w, U"");
      return 0;
    case WM_COPY: Copy(w); return 0;
    case WM_PASTE: Replace(w, clipboard); return 0;
    case WM_CLEAR: Replace(w, U""); return 0;
    case WM_NCDESTROY:
      // The text is wiped before its entry goes. Without the erase, a window that got the same
      // handle value would inherit this state.
      internal::Wipe(State(w).text);
      states.erase(w.value);
      return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace win::user
