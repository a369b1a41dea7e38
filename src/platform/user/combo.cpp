// The drop-down list combo box (CBS_DROPDOWNLIST): a field with the chosen entry and a button
// that drops the list as a popup. Mouse: the field or the button drops it, a click in the list
// chooses, a click elsewhere closes. Keyboard: arrows, Home/End and letters choose while closed;
// F4 or Alt+Down drops; in the dropped list arrows move, Enter chooses, Esc closes unchanged.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/kernel/kernel.h"
#include "platform/user/draw3d.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Keeps the state of each drop-down list in a map keyed by window handle and drives it from two
// window procedures, one for the field and one for the popup. Mouse and key handlers end in a few
// helpers: Choose changes the selection, Hot moves the highlight, DropList and CloseList create
// and destroy the popup. A second map leads from the popup back to its combo, and exists only
// while the list is dropped. Both procedures share the same ComboState, so the popup holds no data
// of its own. The combo keeps the focus throughout, while the popup holds the mouse capture.
struct ComboState {
  // Runs parallel to data: entry i owns items[i] and data[i], so every insert, erase or clear must
  // touch both vectors.
  std::vector<std::string> items;
  std::vector<uintptr_t> data;
  // -1 means nothing is chosen; otherwise a valid index into items, which the insert and delete
  // code must keep in step.
  int current = -1;
  int dropHeight = 0;  // the list's height as the template gave it, with the field
  HWND list;           // the dropped list, a popup
  int hot = -1;        // the highlighted entry of the dropped list
  // Index of the entry painted in the popup's top row; mouse rows are added to it to find an
  // entry.
  int listTop = 0;
  bool focused = false;
};
// Handlers hold a ComboState reference across calls that may add other combos. A std::map keeps
// such references valid on insertion; a vector or a rehashing container with inline values would
// not.
std::map<uint32_t, ComboState> combos;
std::map<uint32_t, HWND> listOwners;  // dropped list -> combo

// Creates a default state on first use, so a message that arrives before WM_CREATE also finds one.
ComboState& State(HWND w) {
  return combos[w.value];
}
DWORD Style(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}
int Count(HWND w) {
  return static_cast<int>(State(w).items.size());
}
int FieldHeight(HWND w) {
  return LineHeight(w) + 8;
}
int ItemHeight(HWND w) {
  return LineHeight(w) + 1;
}

void Redraw(HWND w) {
  InvalidateRect(w, nullptr, FALSE);
}

bool OwnerDrawn(HWND w) {
  return Style(w) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

// Owner-drawn entries (the field and the dropped list) are drawn by the combo box's parent.
void DrawEntry(HWND combo, HDC dc, int i, const RECT& r, UINT state) {
  ComboState& s = combos[combo.value];
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
  dis.itemID = static_cast<UINT>(i);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state | (IsWindowEnabled(combo) ? 0 : ODS_DISABLED);
  dis.hwndItem = combo;
  dis.hDC = dc;
  dis.rcItem = r;
  dis.itemData = i >= 0 && i < static_cast<int>(s.data.size()) ? s.data[i] : 0;
  SendMessage(GetParent(combo), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Rows that fit in the template's height, cut down to the number of entries but at least 1. With a
// line height of 16, a field of 24, rows of 17 and a dropHeight of 128, (128 - 24 - 2) / 17 gives
// 6 rows; 4 entries give 4, an empty list 1.
int ListRows(HWND combo) {
  ComboState& s = State(combo);
  int rows = std::max(1, (s.dropHeight - FieldHeight(combo) - 2) / ItemHeight(combo));
  return std::max(1, std::min(rows, std::max(1, Count(combo))));
}

void PaintField(HWND w) {
  ComboState& s = State(w);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  int button = GetSystemMetrics(SM_CXVSCROLL);
  RECT field{0, 0, r.right - button, r.bottom};
  Fill(dc, field, GetSysColor(COLOR_WINDOW));
  Frame(dc, RECT{0, 0, r.right, r.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  // With a client area of 120 by 24 and a button 16 wide, field ends at 104 and inside spans 2,2
  // to 103,22, which leaves the frame uncovered by the highlight.
  RECT inside{2, 2, field.right - 1, r.bottom - 2};
  // The highlight sits in the field only while the list is closed; once dropped, the hot row in
  // the popup carries it.
  if (s.focused && !s.list) Fill(dc, inside, GetSysColor(COLOR_HIGHLIGHT));
  HGDIOBJ old = UseControlFont(dc, w);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, !IsWindowEnabled(w)      ? GetSysColor(COLOR_GRAYTEXT)
                   : (s.focused && !s.list) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_WINDOWTEXT));
  if (OwnerDrawn(w)) {
    DrawEntry(w, dc, s.current, inside, s.focused && !s.list ? ODS_SELECTED | ODS_FOCUS : 0);
  } else if (s.current >= 0 && s.current < Count(w)) {
    RECT t{inside.left + 2, inside.top, inside.right, inside.bottom};
    DrawText(dc, s.items[s.current].c_str(), -1, &t,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  if (s.focused && !s.list) FocusRect(dc, inside);
  RECT b{r.right - button, 0, r.right, r.bottom};
  Fill(dc, b, GetSysColor(COLOR_BTNFACE));
  Frame(dc, b, GetSysColor(COLOR_WINDOWFRAME));
  RECT in = b;
  InflateRect(&in, -1, -1);
  // A dropped list shows the button pressed: no bevel, and the arrow moved by one pixel.
  if (s.list)
    OffsetRect(&in, 1, 1);
  else
    Bevel(dc, in, true, 2);
  Arrow(dc, in, 3, IsWindowEnabled(w) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  EndPaint(w, &ps);
}

// Clamps instead of rejecting, so key handlers can pass i - 1 or a page step without range checks.
// Choosing the current entry again does nothing and sends no CBN_SELCHANGE.
void Choose(HWND w, int i, bool notify) {
  ComboState& s = State(w);
  if (Count(w) == 0) return;
  i = std::clamp(i, 0, Count(w) - 1);
  if (i == s.current) return;
  s.current = i;
  Redraw(w);
  if (notify) NotifyParent(w, CBN_SELCHANGE);
}

// With take the highlighted entry becomes the choice; otherwise the choice stays. Does nothing
// when no list is open, so callers need not check first.
void CloseList(HWND w, bool take) {
  ComboState& s = State(w);
  if (!s.list) return;
  HWND list = s.list;
  // The state and the owner map are cleared before the capture and window go, because those calls
  // can send messages: a nested CloseList then returns at once, and the dying popup falls through
  // to DefWindowProc.
  s.list = HWND();
  listOwners.erase(list.value);
  ReleaseCapture();
  DestroyWindow(list);
  // The parent hears CBN_SELCHANGE before CBN_CLOSEUP, both after the popup is gone.
  if (take && s.hot >= 0) Choose(w, s.hot, true);
  Redraw(w);
  NotifyParent(w, CBN_CLOSEUP);
}

void DropList(HWND w) {
  ComboState& s = State(w);
  if (s.list) return;
  // Sent before anything is measured, so that a parent which fills the list on CBN_DROPDOWN gets a
  // popup sized for the new entries.
  NotifyParent(w, CBN_DROPDOWN);
  RECT r;
  GetWindowRect(w, &r);
  // The extra 2 pixels are for the top and bottom border: 6 rows of 17 make a height of 104.
  int height = ListRows(w) * ItemHeight(w) + 2;
  int top = r.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = r.top - height;  // no room below
  HWND owner = TopLevelOf(w);
  HWND list = CreateWindowEx(0, "COMBOLBOX", "", WS_POPUP | WS_BORDER, r.left, top,
                             r.right - r.left, height, owner, HMENU(), HINSTANCE(), nullptr);
  if (!list) return;
  s.list = list;
  listOwners[list.value] = w;
  s.hot = s.current;
  // Puts the chosen entry on top unless that would leave empty rows at the end. With 20 entries, 6
  // rows and entry 17 chosen, the top is min(17, 14) = 14; with nothing chosen, 0.
  s.listTop = std::max(0, std::min(s.current, Count(w) - ListRows(w)));
  ShowWindow(list, SW_SHOWNOACTIVATE);
  // With the capture, clicks outside the popup also reach ComboListProc, which closes the list on
  // them.
  SetCapture(list);
  Redraw(w);
}

// Moves the highlight and scrolls just far enough to show it: with 6 rows from entry 0, moving to
// 6 sets listTop to 1. The choice and the parent are untouched until CloseList takes the entry.
void Hot(HWND w, int i) {
  ComboState& s = State(w);
  if (Count(w) == 0) return;
  i = std::clamp(i, 0, Count(w) - 1);
  s.hot = i;
  if (i < s.listTop) s.listTop = i;
  if (i >= s.listTop + ListRows(w)) s.listTop = i - ListRows(w) + 1;
  if (s.list) InvalidateRect(s.list, nullptr, FALSE);
}

// Searches from the entry after the given one, wraps, and tries that one last, so typing a letter
// again steps through its matches. With 5 entries and after = 3 the order is 4, 0, 1, 2, 3. Adding
// n keeps the sum from going negative, and -1 starts at entry 0. Returns -1 if nothing matches;
// case is ignored.
int FindPrefix(HWND w, const std::string& key, int after) {
  ComboState& s = State(w);
  int n = Count(w);
  for (int k = 1; k <= n; ++k) {
    int i = (after + k + n) % n;
    if (s.items[i].size() >= key.size() && lstrcmpi(s.items[i].substr(0, key.size()), key) == 0)
      return i;
  }
  return -1;
}

LRESULT OnKeyDown(HWND w, WPARAM vk, bool alt) {
  ComboState& s = State(w);
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s.list)
      CloseList(w, true);
    else
      DropList(w);
    return 0;
  }
  if (s.list) {
    switch (vk) {
      case VK_UP:
      case VK_LEFT: Hot(w, s.hot - 1); break;
      case VK_DOWN:
      case VK_RIGHT: Hot(w, s.hot + 1); break;
      // A page moves by one row less than is visible: with 6 rows, Page Down from entry 10 goes to
      // 15.
      case VK_PRIOR: Hot(w, s.hot - ListRows(w) + 1); break;
      case VK_NEXT: Hot(w, s.hot + ListRows(w) - 1); break;
      case VK_HOME: Hot(w, 0); break;
      case VK_END: Hot(w, Count(w) - 1); break;
      case VK_RETURN: CloseList(w, true); break;
      case VK_ESCAPE: CloseList(w, false); break;
      default: break;
    }
    return 0;
  }
  int i = s.current;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: Choose(w, i < 0 ? 0 : i - 1, true); break;
    case VK_DOWN:
    case VK_RIGHT: Choose(w, i + 1, true); break;
    case VK_PRIOR: Choose(w, i - ListRows(w) + 1, true); break;
    case VK_NEXT: Choose(w, i + ListRows(w) - 1, true); break;
    case VK_HOME: Choose(w, 0, true); break;
    case VK_END: Choose(w, Count(w) - 1, true); break;
    default: break;
  }
  return 0;
}

LRESULT OnChar(HWND w, WPARAM c) {
  // Enter, Esc and other control keys also arrive as characters; OnKeyDown has dealt with them, so
  // they must not start a search.
  if (c <= ' ' || Count(w) == 0) return 0;
  ComboState& s = State(w);
  int at = FindPrefix(w, Encode(std::u32string(1, static_cast<char32_t>(c))),
                      s.list ? s.hot : s.current);
  if (at < 0) return 0;
  if (s.list)
    Hot(w, at);
  else
    Choose(w, at, true);
  return 0;
}

// An index out of range, such as -1, appends. The return value is the position really used.
int Insert(HWND w, int index, const char* text) {
  ComboState& s = State(w);
  std::string t = text ? text : "";
  if (index < 0 || index > Count(w)) index = Count(w);
  s.items.insert(s.items.begin() + index, t);
  s.data.insert(s.data.begin() + index, 0);
  // Keeps the same entry chosen: with 2 chosen, an insert at 1 makes it 3. A current of -1 is
  // below any index and stays.
  if (s.current >= index) ++s.current;
  Redraw(w);
  return index;
}

LRESULT GetText(HWND w, WPARAM size, LPARAM buffer) {
  ComboState& s = State(w);
  if (!size || !buffer) return 0;
  std::string t = s.current >= 0 ? s.items[s.current] : "";
  t = Utf8Prefix(t, static_cast<int>(size) - 1);
  while (t.size() + 1 > size) t = Utf8Prefix(t, Utf8Length(t) - 1);
  memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
  return static_cast<LRESULT>(t.size());
}

}  // namespace

LRESULT ComboBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState& s = State(w);
  switch (message) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      s.dropHeight = cs ? cs->cy : 0;
      return 0;
    }
    case WM_SETFONT: {
      StoreControlFont(w, wParam);
      // The field is as high as one line of the font; the template's height is the list's.
      RECT r;
      GetWindowRect(w, &r);
      SetWindowPos(w, HWND(), 0, 0, r.right - r.left, FieldHeight(w),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETFONT: return static_cast<LRESULT>(ControlFont(w).value);
    case WM_PAINT: PaintField(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE:
      // While the list is open the dialog must hand over Enter and Esc too, or it would use them
      // for its own buttons.
      return s.list ? (DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS)
                    : (DLGC_WANTARROWS | DLGC_WANTCHARS);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != w) SetFocus(w);
      // SetFocus runs other windows' handlers, which may destroy this combo, and then s refers to
      // an erased state.
      if (!IsWindow(w)) return 0;
      if (s.list)
        CloseList(w, false);
      else
        DropList(w);
      return 0;
    case WM_KEYDOWN: return OnKeyDown(w, wParam, false);
    case WM_SYSKEYDOWN:
      // Other Alt combinations go on to DefWindowProc, which handles the system keys such as
      // Alt+F4.
      if (wParam == VK_DOWN || wParam == VK_UP) return OnKeyDown(w, wParam, true);
      return DefWindowProc(w, message, wParam, lParam);
    case WM_CHAR: return OnChar(w, wParam);
    case WM_SETFOCUS:
      s.focused = true;
      Redraw(w);
      NotifyParent(w, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      CloseList(w, false);
      Redraw(w);
      NotifyParent(w, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(w); return 0;
    case WM_GETTEXT: return GetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return s.current >= 0 ? Utf8Length(s.items[s.current]) : 0;
    case CB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      int at = Count(w);
      if (Style(w) & CBS_SORT) {
        // The <= places a new entry behind its equals: adding "b" to a, b, c gives index 2.
        at = 0;
        while (at < Count(w) && lstrcmpi(s.items[at], text ? text : "") <= 0) ++at;
      }
      return Insert(w, at, text);
    }
    case CB_INSERTSTRING:
      return Insert(w, static_cast<int>(static_cast<intptr_t>(wParam)),
                    reinterpret_cast<const char*>(lParam));
    case CB_DELETESTRING: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w)) return CB_ERR;
      s.items.erase(s.items.begin() + i);
      s.data.erase(s.data.begin() + i);
      if (s.current == i)
        s.current = -1;
      else if (s.current > i)
        --s.current;
      Redraw(w);
      return Count(w);
    }
    case CB_RESETCONTENT:
      CloseList(w, false);
      s.items.clear();
      s.data.clear();
      s.current = -1;
      Redraw(w);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(w);
    case CB_GETCURSEL: return s.current;
    case CB_SETCURSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      // An index out of range clears the choice. The parent gets no CBN_SELCHANGE, as the change
      // comes from the program.
      s.current = (i >= 0 && i < Count(w)) ? i : -1;
      Redraw(w);
      return s.current;
    }
    case CB_GETLBTEXT: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w) || !lParam) return CB_ERR;
      // The message carries no buffer size; the caller must provide CB_GETLBTEXTLEN plus one byte.
      memcpy(reinterpret_cast<char*>(lParam), s.items[i].c_str(), s.items[i].size() + 1);
      return static_cast<LRESULT>(s.items[i].size());
    }
    case CB_GETLBTEXTLEN: {
      int i = static_cast<int>(wParam);
      return i < 0 || i >= Count(w) ? CB_ERR : static_cast<LRESULT>(s.items[i].size());
    }
    case CB_FINDSTRINGEXACT:
    case CB_FINDSTRING: {
      if (!lParam) return CB_ERR;
      std::string key = reinterpret_cast<const char*>(lParam);
      int n = Count(w), from = static_cast<int>(static_cast<intptr_t>(wParam));
      if (from < -1 || from >= n) from = -1;
      for (int k = 1; k <= n; ++k) {
        int i = (from + k) % n;
        // FindPrefix tries i first when told to start after i - 1, so the result equals i exactly
        // when entry i begins with the key.
        if (message == CB_FINDSTRINGEXACT ? lstrcmpi(s.items[i], key) == 0
                                          : FindPrefix(w, key, i - 1) == i)
          return i;
      }
      return CB_ERR;
    }
    case CB_SELECTSTRING: {
      LRESULT at = SendMessage(w, CB_FINDSTRING, wParam, lParam);
      if (at != CB_ERR) Choose(w, static_cast<int>(at), false);
      return at;
    }
    case CB_GETITEMDATA: {
      int i = static_cast<int>(wParam);
      return i < 0 || i >= Count(w) ? CB_ERR : static_cast<LRESULT>(s.data[i]);
    }
    case CB_SETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w)) return CB_ERR;
      s.data[i] = static_cast<uintptr_t>(lParam);
      return CB_OKAY;
    }
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropList(w);
      else
        CloseList(w, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.list ? TRUE : FALSE;
    case WM_NCDESTROY:
      // The list must close while the state still exists; after the erase s is dangling and
      // nothing may use it.
      CloseList(w, false);
      combos.erase(w.value);
      return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

// The dropped list: paints the combo's entries and takes the mouse while it is open.
LRESULT ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto owner = listOwners.find(list.value);
  // Covers messages sent while CreateWindowEx is still running, before the owner is recorded, and
  // those sent during destruction.
  if (owner == listOwners.end()) return DefWindowProc(list, message, wParam, lParam);
  HWND combo = owner->second;
  ComboState& s = State(combo);
  // Under capture the mouse may be left of or above the popup, so the coordinates are signed:
  // 0xFFFB must read as -5, not 65531.
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  RECT r;
  GetClientRect(list, &r);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(list, &ps);
      Fill(dc, r, GetSysColor(COLOR_WINDOW));
      HGDIOBJ old = UseControlFont(dc, combo);
      SetBkMode(dc, TRANSPARENT);
      int h = ItemHeight(combo);
      for (int row = 0; row < ListRows(combo) && s.listTop + row < Count(combo); ++row) {
        int i = s.listTop + row;
        RECT item{0, row * h, r.right, (row + 1) * h};
        bool hot = i == s.hot;
        if (OwnerDrawn(combo)) {
          DrawEntry(combo, dc, i, item, hot ? ODS_SELECTED | ODS_FOCUS : 0);
          continue;
        }
        Fill(dc, item, hot ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
        RECT t{item.left + 2, item.top, item.right, item.bottom};
        DrawText(dc, s.items[i].c_str(), -1, &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      SelectObject(dc, old);
      EndPaint(list, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
      // With rows of 17 and listTop 14, y = 40 falls in row 2 and highlights entry 16.
      if (PtInRect(&r, p)) Hot(combo, s.listTop + p.y / ItemHeight(combo));
      return 0;
    case WM_LBUTTONDOWN:
      if (!PtInRect(&r, p)) {
        // A click outside closes the list; on the combo's own button it only closes.
        CloseList(combo, false);
      }
      return 0;
    case WM_LBUTTONUP:
      // A release outside is ignored; otherwise letting go of the click that dropped the list
      // would close it again.
      if (PtInRect(&r, p)) {
        Hot(combo, s.listTop + p.y / ItemHeight(combo));
        CloseList(combo, true);
      }
      return 0;
    // Clicks must not activate the popup: the combo would lose the focus, and its WM_KILLFOCUS
    // closes the list.
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    default: return DefWindowProc(list, message, wParam, lParam);
  }
}

}  // namespace win::user
