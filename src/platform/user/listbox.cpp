// The list box: sorted or not (case-insensitive), single or extended selection (click, Shift,
// Ctrl, drag, keyboard), owner-drawn fixed items with strings, its own vertical scroll bar;
// LBN_SELCHANGE and LBN_DBLCLK to the parent with LBS_NOTIFY.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/kernel/kernel.h"
#include "platform/user/draw3d.h"
#include "platform/user/internal.h"
#include "platform/user/scroll_draw.h"

namespace win::user {
namespace {

// Runs the list box: ListBoxProc fetches the window's ListState and hands mouse, keyboard and LB_
// messages to the functions above it. User input ends in SelectByUser, which changes the
// selection, scrolls the item into view and notifies the parent if something really changed;
// LB_SETSEL and LB_SETCURSEL change it without notifying. A single-selection box uses the state's
// current index, the other kinds the selected flag in each item. Insertion and deletion shift the
// stored indexes so that they follow their items, and scrolling goes through SetTop, which keeps
// the first shown item in range.
struct Item {
  std::string text;
  bool selected = false;
  uintptr_t data = 0;
};

// The state of one list box. Indexes refer to items and must be adjusted with it; in an empty box
// top, caret and anchor are 0 and current is -1.
struct ListState {
  std::vector<Item> items;
  int top = 0;
  int caret = 0;     // the item with the focus rectangle
  int anchor = 0;    // where a Shift range starts
  int current = -1;  // single selection
  // Zero until the parent or LB_SETITEMHEIGHT gives a height; ItemHeight then falls back on the
  // font's line.
  int itemHeight = 0;
  bool focused = false;
  // An item drag and a scroll bar drag exclude each other: a press starts one or the other, and
  // OnButtonUp ends both.
  bool tracking = false;
  bool barTracking = false;
  ScrollPart barPart = kNoPart;
  // Distance from the thumb's top to the pointer at the press, so that the thumb does not jump
  // when the drag begins.
  int barGrab = 0;
  bool insertedOutOfOrder = false;  // LB_INSERTSTRING put an entry where it chose
};
std::map<uint32_t, ListState> lists;

// Creates the state at first use. A reference stays valid while other boxes are added or removed,
// until WM_NCDESTROY erases this entry.
ListState& State(HWND w) {
  return lists[w.value];
}
DWORD Style(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}
bool Multi(HWND w) {
  return Style(w) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL);
}
int Count(HWND w) {
  return static_cast<int>(State(w).items.size());
}
int ItemHeight(HWND w) {
  ListState& s = State(w);
  return s.itemHeight > 0 ? s.itemHeight : LineHeight(w);
}
// Counts whole items: a height of 100 with items of 16 gives 6, though Paint also draws the part
// of a seventh. At least 1, so that a tiny box can still scroll.
int Visible(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return std::max(1, static_cast<int>(r.bottom / ItemHeight(w)));
}
bool HasBar(HWND w) {
  return (Style(w) & WS_VSCROLL) && Count(w) > Visible(w);
}
// The highest first item that still fills the box: 20 items with 6 visible give 14. Zero when
// everything fits.
int MaxTop(HWND w) {
  return std::max(0, Count(w) - Visible(w));
}

// Worked out anew at each call from the client size and the state, so it cannot fall behind them.
// It gives a rectangle even when the box shows no bar; callers ask HasBar first where that
// matters.
ScrollGeometry Bar(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  ScrollGeometry g;
  g.all = RECT{r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
  g.vertical = true;
  g.minimum = 0;
  g.maximum = MaxTop(w);
  g.position = State(w).top;
  return g;
}

void Redraw(HWND w) {
  InvalidateRect(w, nullptr, FALSE);
}

void Notify(HWND w, WORD code) {
  if (Style(w) & LBS_NOTIFY) NotifyParent(w, code);
}

// Redraws only when the position really changes, so callers that changed something else must call
// Redraw themselves.
void SetTop(HWND w, int top) {
  ListState& s = State(w);
  top = std::clamp(top, 0, MaxTop(w));
  if (top != s.top) {
    s.top = top;
    Redraw(w);
  }
}

// Scrolls by the least that shows the item whole: with top 3 and 6 visible, item 10 makes top 10 -
// 6 + 1 = 5, and items 5 to 10 show.
void ShowItem(HWND w, int i) {
  ListState& s = State(w);
  if (i < s.top)
    SetTop(w, i);
  else if (i >= s.top + Visible(w))
    SetTop(w, i - Visible(w) + 1);
}

void PaintItem(HWND w, HDC dc, int i, const RECT& r) {
  ListState& s = State(w);
  const Item& item = s.items[i];
  bool selected = Multi(w) ? item.selected : i == s.current;
  bool focus = s.focused && i == s.caret;
  // The parent draws the whole item, background, selection and focus included, from the states
  // passed here. The structure may live on the stack because SendMessage returns after the parent
  // has handled it.
  if (Style(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
    dis.hwndItem = w;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData =
        (Style(w) & LBS_HASSTRINGS) ? reinterpret_cast<uintptr_t>(item.text.c_str()) : item.data;
    if (Style(w) & LBS_HASSTRINGS) dis.itemData = item.data;
    SendMessage(GetParent(w), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  Fill(dc, r, selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, !IsWindowEnabled(w) ? GetSysColor(COLOR_GRAYTEXT)
                   : selected          ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                       : GetSysColor(COLOR_WINDOWTEXT));
  // Two pixels of space before the text; the background and the focus rectangle keep the full
  // width.
  RECT t{r.left + 2, r.top, r.right, r.bottom};
  DrawText(dc, item.text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  if (focus) FocusRect(dc, r);
}

void Paint(HWND w) {
  ListState& s = State(w);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  bool bar = HasBar(w);
  // The items stop where the bar begins, so neither paints over the other.
  int width = bar ? r.right - GetSystemMetrics(SM_CXVSCROLL) : r.right;
  Fill(dc, RECT{0, 0, width, r.bottom}, GetSysColor(COLOR_WINDOW));
  HGDIOBJ old = UseControlFont(dc, w);
  SetBkMode(dc, TRANSPARENT);
  int h = ItemHeight(w);
  // Goes on while an item's top edge is inside the box, so a partly visible last item is drawn as
  // well.
  for (int i = s.top; i < Count(w) && (i - s.top) * h < r.bottom; ++i)
    PaintItem(w, dc, i, RECT{0, (i - s.top) * h, width, (i - s.top + 1) * h});
  // An empty box shows its focus where the first item would stand.
  if (s.focused && Count(w) == 0) FocusRect(dc, RECT{0, 0, width, h});
  SelectObject(dc, old);
  if (bar)
    DrawScrollBar(dc, Bar(w), s.barTracking && s.barPart != kThumb ? s.barPart : kNoPart,
                  IsWindowEnabled(w), false);
  EndPaint(w, &ps);
  PaintBorder(w);
}

int InsertAt(HWND w, int index, const char* text) {
  ListState& s = State(w);
  // An index out of range, such as -1, appends.
  if (index < 0 || index > Count(w)) index = Count(w);
  s.items.insert(s.items.begin() + index, Item{text ? text : "", false, 0});
  // The selection stays on its item: with item 2 selected, an insertion at 0 makes it 3. No
  // selection, -1, is below any index and stays.
  if (s.current >= index) ++s.current;
  // The count already includes the new item, so the first item of an empty box leaves caret and
  // anchor at 0.
  if (s.caret >= index && Count(w) > 1) ++s.caret;
  if (s.anchor >= index && Count(w) > 1) ++s.anchor;
  Redraw(w);
  return index;
}

// After the entries that compare equal, as a list filled one entry at a time keeps them. A
// binary search: a picture list of thousands is filled at the dialog's opening.
int SortedIndex(HWND w, const char* text) {
  ListState& s = State(w);
  std::string t = text ? text : "";
  // The comparison ignores case, and equal entries are passed over: adding b to a, b, b, c gives
  // index 3.
  auto at = std::upper_bound(
      s.items.begin(), s.items.end(), t,
      [](const std::string& v, const Item& item) { return lstrcmpi(v, item.text) < 0; });
  return static_cast<int>(at - s.items.begin());
}

// Whether the entries stand in the order of the sort: each added by LB_ADDSTRING to a sorted box.
bool InSortOrder(HWND w) {
  // Deleting entries cannot disturb the order, so the flag, once set, stays until LB_RESETCONTENT
  // empties the box.
  return (Style(w) & LBS_SORT) && !State(w).insertedOutOfOrder;
}

// Returns how many items are left. Removing the selected item of a single-selection box leaves
// nothing selected, and the parent gets no notification.
LRESULT Delete(HWND w, int index) {
  ListState& s = State(w);
  if (index < 0 || index >= Count(w)) return LB_ERR;
  s.items.erase(s.items.begin() + index);
  if (s.current == index)
    s.current = -1;
  else if (s.current > index)
    --s.current;
  // A caret on the removed item stays at its index and so moves to the next item, unless that was
  // the last: with five items and caret 4, deleting 4 gives 3. The anchor follows the same rule.
  if (s.caret > index || s.caret >= Count(w)) s.caret = std::max(0, s.caret - 1);
  if (s.anchor > index || s.anchor >= Count(w)) s.anchor = std::max(0, s.anchor - 1);
  // The shorter list may have a lower highest position; SetTop clamps to it.
  SetTop(w, s.top);
  Redraw(w);
  return Count(w);
}

LRESULT Find(HWND w, WPARAM start, LPARAM text, bool exact) {
  ListState& s = State(w);
  if (!text || Count(w) == 0) return LB_ERR;
  std::string t = reinterpret_cast<const char*>(text);
  int from = static_cast<int>(static_cast<intptr_t>(start));
  int n = Count(w);
  // The search begins after this item, so -1 begins at the first. Any other index out of range is
  // treated as -1.
  if (from < -1 || from >= n) from = -1;
  if (exact && InSortOrder(w)) {
    // Equal entries stand together: the first of them after `from`, else the first of all.
    auto less = [](const Item& item, const std::string& v) { return lstrcmpi(item.text, v) < 0; };
    int first = static_cast<int>(std::lower_bound(s.items.begin(), s.items.end(), t, less) -
                                 s.items.begin());
    if (first >= n || lstrcmpi(s.items[first].text, t) != 0) return LB_ERR;
    // Repeated calls step through equal entries and then wrap: in a, b, b, c a search for b from 1
    // gives 2, and from 2 it gives 1 again. This is what the loop below would find, without
    // walking the list.
    if (from >= first && from + 1 < n && lstrcmpi(s.items[from + 1].text, t) == 0) return from + 1;
    return first;
  }
  // Visits every item once and the starting one last: with four items and from = 2 the order is 3,
  // 0, 1, 2. An inexact search compares just as many leading bytes as the text has.
  for (int k = 1; k <= n; ++k) {
    int i = (from + k) % n;
    const std::string& item = s.items[i].text;
    if (exact ? lstrcmpi(item, t) == 0
              : item.size() >= t.size() && lstrcmpi(item.substr(0, t.size()), t) == 0)
      return i;
  }
  return LB_ERR;
}

// Selection changes from the user: the item at i by mouse or keyboard.
void SelectByUser(HWND w, int i, bool shift, bool ctrl) {
  ListState& s = State(w);
  if (Count(w) == 0) return;
  i = std::clamp(i, 0, Count(w) - 1);
  if (!Multi(w)) {
    s.caret = i;
    // Compared before the assignment, so choosing the selected item again scrolls and redraws but
    // does not notify.
    bool changed = s.current != i;
    s.current = i;
    ShowItem(w, i);
    Redraw(w);
    if (changed) Notify(w, LBN_SELCHANGE);
    return;
  }
  // The old flags are kept because a click may clear and set the same item again, which is no
  // change for the parent.
  std::vector<bool> before;
  for (const Item& it : s.items) before.push_back(it.selected);
  // Here any click toggles its item, whatever keys are held, and the others keep their state.
  if (Style(w) & LBS_MULTIPLESEL) {
    s.items[i].selected = !s.items[i].selected;
  } else if (shift) {
    // The anchor does not move with Shift, so a range can shrink again: from anchor 2, item 5
    // selects 2 to 5, and then item 3 leaves 2 to 3. With Ctrl held as well, items outside the
    // range stay selected.
    if (!ctrl)
      for (Item& it : s.items) it.selected = false;
    for (int k = std::min(s.anchor, i); k <= std::max(s.anchor, i); ++k) s.items[k].selected = true;
  } else if (ctrl) {
    s.items[i].selected = !s.items[i].selected;
    s.anchor = i;
  } else {
    for (Item& it : s.items) it.selected = false;
    s.items[i].selected = true;
    s.anchor = i;
  }
  s.caret = i;
  ShowItem(w, i);
  Redraw(w);
  bool changed = false;
  for (int k = 0; k < Count(w); ++k) changed = changed || before[k] != s.items[k].selected;
  if (changed) Notify(w, LBN_SELCHANGE);
}

// May return an index outside the list, which callers must check or clamp. A negative y is handled
// apart because division rounds toward zero: -3 / 16 would give the top item instead of the one
// above it.
int ItemAt(HWND w, int y) {
  return State(w).top + (y < 0 ? -1 : y / ItemHeight(w));
}

// The halves are signed, since a captured mouse reports points left of and above the box.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

// SetTop clamps the result, so steps past either end stop there. The thumb is moved by OnMouseMove
// instead.
void BarScroll(HWND w, ScrollPart part) {
  ListState& s = State(w);
  switch (part) {
    case kLineBack: SetTop(w, s.top - 1); break;
    case kLineForward: SetTop(w, s.top + 1); break;
    case kPageBack: SetTop(w, s.top - Visible(w)); break;
    case kPageForward: SetTop(w, s.top + Visible(w)); break;
    default: break;
  }
}

constexpr WPARAM kShiftKey = 0x0004, kControlKey = 0x0008;  // MK_SHIFT, MK_CONTROL

LRESULT OnButtonDown(HWND w, WPARAM keys, LPARAM lParam, bool dbl) {
  ListState& s = State(w);
  if (GetFocus() != w) SetFocus(w);
  // The focus change sends messages whose handlers may destroy the window and, with it, the state
  // that s refers to.
  if (!IsWindow(w)) return 0;
  POINT p = PointOf(lParam);
  RECT barRect = Bar(w).all;
  if (HasBar(w) && PtInRect(&barRect, p)) {
    ScrollGeometry g = Bar(w);
    s.barPart = ScrollHit(g, p);
    s.barTracking = true;
    SetCapture(w);
    if (s.barPart == kThumb) {
      RECT t = ScrollThumb(g);
      s.barGrab = p.y - t.top;
    } else {
      // Scrolls at the press by one line or page; the release does not scroll again.
      BarScroll(w, s.barPart);
    }
    Redraw(w);
    return 0;
  }
  int i = ItemAt(w, p.y);
  // A press on the empty space below the last item changes nothing and starts no drag.
  if (i < 0 || i >= Count(w)) return 0;
  // Only notifies: the first press of the pair has already selected the item.
  if (dbl) {
    Notify(w, LBN_DBLCLK);
    return 0;
  }
  SelectByUser(w, i, (keys & kShiftKey) != 0, (keys & kControlKey) != 0);
  s.tracking = true;
  SetCapture(w);
  return 0;
}

LRESULT OnMouseMove(HWND w, WPARAM keys, LPARAM lParam) {
  ListState& s = State(w);
  POINT p = PointOf(lParam);
  if (s.barTracking && s.barPart == kThumb) {
    SetTop(w, ScrollPositionAt(Bar(w), p, s.barGrab));
    return 0;
  }
  if (!s.tracking) return 0;
  // Dragging above the box gives the item before the top one, so each such move scrolls by one
  // line. The inner max keeps the clamp's bounds in order for an empty box.
  int i = std::clamp(ItemAt(w, p.y), 0, std::max(0, Count(w) - 1));
  if (Count(w) && i != s.caret) {
    // A drag in an extended box acts like a Shift click, so the range runs from the item pressed
    // first. An LBS_MULTIPLESEL box ignores drags, which would toggle items on the way.
    if (Multi(w) && !(Style(w) & LBS_MULTIPLESEL))
      SelectByUser(w, i, true, (keys & kControlKey) != 0);
    else if (!Multi(w))
      SelectByUser(w, i, false, false);
  }
  return 0;
}

LRESULT OnButtonUp(HWND w) {
  ListState& s = State(w);
  // ReleaseCapture drops the capture whoever holds it. This function also runs when the focus is
  // lost, so it must release only while a drag of its own is on.
  if (s.tracking || s.barTracking) ReleaseCapture();
  s.tracking = false;
  if (s.barTracking) {
    s.barTracking = false;
    s.barPart = kNoPart;
    Redraw(w);
  }
  return 0;
}

LRESULT OnKeyDown(HWND w, WPARAM vk) {
  ListState& s = State(w);
  if (Count(w) == 0) return 0;
  int i = Multi(w) ? s.caret : (s.current < 0 ? 0 : s.current);
  switch (vk) {
    case VK_UP:
    case VK_LEFT: --i; break;
    case VK_DOWN:
    case VK_RIGHT: ++i; break;
    // A page moves by one item less than is visible, so one stays as a landmark: 5 when 6 are
    // visible.
    case VK_PRIOR: i -= Visible(w) - 1; break;
    case VK_NEXT: i += Visible(w) - 1; break;
    case VK_HOME: i = 0; break;
    case VK_END: i = Count(w) - 1; break;
    case VK_SPACE:
      // Passing Ctrl toggles the caret's item and leaves the others selected.
      if (Multi(w)) SelectByUser(w, s.caret, false, true);
      return 0;
    default: return 0;
  }
  i = std::clamp(i, 0, Count(w) - 1);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  if (Multi(w) && ctrl && !shift) {
    s.caret = i;  // Ctrl moves the focus only
    ShowItem(w, i);
    Redraw(w);
    return 0;
  }
  SelectByUser(w, i, shift, false);
  return 0;
}

LRESULT OnChar(HWND w, WPARAM c) {
  if (c <= ' ' || Count(w) == 0) return 0;
  std::u32string one(1, static_cast<char32_t>(c));
  std::string key = Encode(one);
  ListState& s = State(w);
  // Starts after the present item, so typing the same letter again goes to the next entry that
  // begins with it and wraps at the end. With nothing selected, -1 starts at the top.
  LRESULT at = Find(w, static_cast<WPARAM>(Multi(w) ? s.caret : s.current),
                    reinterpret_cast<LPARAM>(key.c_str()), false);
  if (at != LB_ERR) SelectByUser(w, static_cast<int>(at), false, false);
  return 0;
}

// Changes flags for the program, without notifying the parent. Index -1 means all items and leaves
// caret and anchor where they are.
LRESULT SetSel(HWND w, WPARAM select, LPARAM index) {
  ListState& s = State(w);
  if (!Multi(w)) return LB_ERR;
  int i = static_cast<int>(index);
  if (i == -1) {
    for (Item& it : s.items) it.selected = select != 0;
  } else {
    if (i < 0 || i >= Count(w)) return LB_ERR;
    s.items[i].selected = select != 0;
    if (select) s.caret = s.anchor = i;
  }
  Redraw(w);
  return LB_OKAY;
}

LRESULT SetCurSel(HWND w, WPARAM index) {
  ListState& s = State(w);
  if (Multi(w)) return LB_ERR;
  int i = static_cast<int>(static_cast<intptr_t>(index));
  // An index out of range, -1 included, clears the selection and returns LB_ERR.
  if (i < 0 || i >= Count(w)) {
    s.current = -1;
    Redraw(w);
    return i == -1 ? LB_ERR : LB_ERR;
  }
  s.current = s.caret = i;
  ShowItem(w, i);
  Redraw(w);
  return i;
}

// Asks the parent of an owner-drawn box for the item height, offering the line height as the
// default. An answer of 0 is ignored.
void MeasureItems(HWND w) {
  if (!(Style(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
  mis.itemHeight = static_cast<UINT>(LineHeight(w));
  SendMessage(GetParent(w), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  if (mis.itemHeight > 0) State(w).itemHeight = static_cast<int>(mis.itemHeight);
}

// Without LBS_NOINTEGRALHEIGHT the box shows whole items only: it shrinks to the last one.
void FitToWholeItems(HWND w) {
  if (Style(w) & LBS_NOINTEGRALHEIGHT) return;
  RECT client, outer;
  GetClientRect(w, &client);
  GetWindowRect(w, &outer);
  int h = ItemHeight(w);
  // A client height of 100 with items of 16 gives 96, and the outer height drops by the same 4,
  // which keeps the borders. A box lower than one item grows to hold it.
  int whole = std::max(1, static_cast<int>(client.bottom / h)) * h;
  if (whole == client.bottom) return;
  SetWindowPos(w, HWND(), 0, 0, outer.right - outer.left,
               (outer.bottom - outer.top) - (client.bottom - whole),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT ListBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState& s = State(w);
  switch (message) {
    case WM_CREATE: MeasureItems(w); return 0;
    case WM_PAINT: Paint(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      // The font is stored first, so that measuring and fitting work with the new one.
      StoreControlFont(w, wParam);
      MeasureItems(w);
      FitToWholeItems(w);
      if (lParam) Redraw(w);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(ControlFont(w).value);
    case WM_LBUTTONDOWN: return OnButtonDown(w, wParam, lParam, false);
    case WM_LBUTTONDBLCLK: return OnButtonDown(w, wParam, lParam, true);
    case WM_MOUSEMOVE: return OnMouseMove(w, wParam, lParam);
    case WM_LBUTTONUP: return OnButtonUp(w);
    case WM_KEYDOWN: return OnKeyDown(w, wParam);
    case WM_CHAR: return OnChar(w, wParam);
    case WM_SETFOCUS:
      s.focused = true;
      Redraw(w);
      Notify(w, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      // Ends any drag, as the release may no longer come here.
      OnButtonUp(w);
      Redraw(w);
      Notify(w, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: Redraw(w); return 0;
    case LB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      return InsertAt(w, (Style(w) & LBS_SORT) ? SortedIndex(w, text) : Count(w), text);
    }
    case LB_INSERTSTRING:
      // A first entry cannot be out of order, so an empty box stays searchable by halves.
      if (Count(w) > 0) s.insertedOutOfOrder = true;
      return InsertAt(w, static_cast<int>(static_cast<intptr_t>(wParam)),
                      reinterpret_cast<const char*>(lParam));
    case LB_DELETESTRING: return Delete(w, static_cast<int>(wParam));
    case LB_RESETCONTENT:
      s.items.clear();
      s.insertedOutOfOrder = false;
      s.top = s.caret = s.anchor = 0;
      s.current = -1;
      Redraw(w);
      return 0;
    case LB_GETCOUNT: return Count(w);
    case LB_GETTEXT: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w) || !lParam) return LB_ERR;
      const std::string& t = s.items[i].text;
      // The terminator is copied too: the caller's buffer must hold one byte more than
      // LB_GETTEXTLEN reports.
      memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(wParam);
      return i < 0 || i >= Count(w) ? LB_ERR : static_cast<LRESULT>(s.items[i].text.size());
    }
    case LB_FINDSTRING: return Find(w, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(w, wParam, lParam, true);
    case LB_SELECTSTRING: {
      LRESULT at = Find(w, wParam, lParam, false);
      if (at != LB_ERR) {
        // A multiple selection gains the found item and keeps the others; a single selection moves
        // to it.
        if (Multi(w))
          SetSel(w, TRUE, at);
        else
          SetCurSel(w, static_cast<WPARAM>(at));
      }
      return at;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      return Multi(w) ? s.items[i].selected : i == s.current;
    }
    case LB_SETSEL: return SetSel(w, wParam, lParam);
    case LB_GETSELCOUNT: {
      if (!Multi(w)) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(),
                           [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!Multi(w) || !lParam) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // Writes the indexes in ascending order and stops at the number the caller has room for.
      for (int i = 0; i < Count(w) && n < static_cast<int>(wParam); ++i)
        if (s.items[i].selected) out[n++] = i;
      return n;
    }
    // With multiple selection this is the caret's item, whether selected or not.
    case LB_GETCURSEL: return Multi(w) ? (Count(w) ? s.caret : LB_ERR) : s.current;
    case LB_SETCURSEL: return SetCurSel(w, wParam);
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX: SetTop(w, static_cast<int>(wParam)); return LB_OKAY;
    case LB_GETCARETINDEX: return s.caret;
    case LB_SETCARETINDEX:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= Count(w)) return LB_ERR;
      s.caret = static_cast<int>(wParam);
      ShowItem(w, s.caret);
      Redraw(w);
      return LB_OKAY;
    case LB_GETITEMDATA: {
      int i = static_cast<int>(wParam);
      return i < 0 || i >= Count(w) ? LB_ERR : static_cast<LRESULT>(s.items[i].data);
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      s.items[i].data = static_cast<uintptr_t>(lParam);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: return ItemHeight(w);
    case LB_SETITEMHEIGHT:
      // Zero or less brings back the line height through ItemHeight.
      s.itemHeight = static_cast<int>(lParam);
      Redraw(w);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(w) || !lParam) return LB_ERR;
      RECT r;
      GetClientRect(w, &r);
      *reinterpret_cast<RECT*>(lParam) =
          RECT{0, (i - s.top) * ItemHeight(w), r.right, (i - s.top + 1) * ItemHeight(w)};
      return LB_OKAY;
    }
    // After the erase s refers to nothing, so this must return at once.
    case WM_NCDESTROY: lists.erase(w.value); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace win::user
