// The dialog manager: dialogs made from templates, the modal loop, the keyboard interface
// (IsDialogMessage: Tab, arrows, Enter, Esc, mnemonics) and access to a dialog's controls.
#include "platform/user/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/kernel.h"
#include "platform/resources.h"
#include "platform/seams.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/user.h"

namespace win::user {
// Builds dialogs from templates, runs them modally and turns keys into focus moves and commands.
// Creation makes a hidden window, records its DialogState in a map keyed by handle, adds the
// controls, sends WM_INITDIALOG and only then shows it. A modal call disables the owner and loops
// over messages until EndDialog marks the state as ended or the window goes. Keys pass through
// HandleDialogKey, which asks the control for its dialog code before taking anything. Any message
// sent may destroy the dialog, so the state is looked up again afterwards rather than kept.
bool TakesMnemonicLabel(HWND w);
namespace {

// A std::map keeps its entries in place, so a DialogState pointer survives other dialogs opening
// and closing and ends only when ForgetDialog erases its own entry.
std::map<uint32_t, DialogState> dialogs;

// With a message the control can decide on that very key; with null it is asked for its general
// nature.
LRESULT DlgCode(HWND control, const MSG* msg) {
  return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

DWORD StyleOf(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}

bool IsPushButton(HWND w) {
  return DlgCode(w, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// The dialog's controls in template (tab) order. Children keep z-order top first; the first
// created is last.
std::vector<HWND> Controls(HWND dialog) {
  Window* w = Find(dialog);
  if (!w) return {};
  // Read backwards to get creation order. The result is a copy, so callers can send messages while
  // walking it even if children come or go.
  return std::vector<HWND>(w->children.rbegin(), w->children.rend());
}

bool Usable(HWND w) {
  return IsWindowVisible(w) && IsWindowEnabled(w);
}

// The control a mnemonic names, or 0.
std::string LowerUtf8(std::string s) {
  // ASCII and the Latin-1 letters of two bytes (À..Þ to à..þ).
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z')
      s[i] = static_cast<char>(c + 32);
    else if (c == 0xC3 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // Adding 0x20 to the second byte gives the small letter: C3 80 (À) becomes C3 A0 (à). The
      // byte 0x97 is the multiplication sign, which sits among the capitals but has no small form.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 0x20);
      // Steps over the second byte so that it is not examined as a character of its own.
      ++i;
    }
  }
  return s;
}

// Returns the lower-cased character after the first single '&', or an empty string. "Save &As"
// gives "a", while "R&&D" gives nothing because a doubled '&' stands for the character itself. An
// '&' at the very end is ignored.
std::string MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(text[i + 1]);
    // The lead byte tells the length of the UTF-8 sequence, so an accented letter is taken whole.
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    return LowerUtf8(text.substr(i + 1, n));
  }
  return "";
}

// Encodes a code up to 0xFFFF in one to three bytes, to be compared with what MnemonicOf returns.
// For 0xE9 (é) the two-byte branch gives C3 A9.
std::string Utf8Of(uint32_t c) {
  std::string s;
  if (c < 0x80)
    s += static_cast<char>(c);
  else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Buttons of any kind qualify, but a static only when it is one of the three plain text kinds, 0
// to 2, without SS_NOPREFIX.
bool TakesMnemonic(HWND w) {
  Window* cw = Find(w);
  if (!cw) return false;
  if (lstrcmpi(cw->className, "STATIC") == 0)
    return !(cw->style & SS_NOPREFIX) && (cw->style & 0x1F) <= SS_RIGHT;
  return lstrcmpi(cw->className, "BUTTON") == 0;
}

// A mnemonic goes to its control: a button is clicked, a label or group box passes the focus
// to the next control that can take it.
bool DoMnemonic(HWND dialog, const std::string& key) {
  std::vector<HWND> items = Controls(dialog);
  if (items.empty() || key.empty()) return false;
  HWND focus = GetFocus();
  auto start = std::find(items.begin(), items.end(), focus);
  // The search starts after the focused control and wraps round, so pressing a key shared by
  // several controls steps through them. With five controls and the focus on index 2 the order is
  // 3, 4, 0, 1, 2.
  size_t first = start == items.end() ? 0 : (start - items.begin()) + 1;
  for (size_t k = 0; k < items.size(); ++k) {
    HWND c = items[(first + k) % items.size()];
    Window* cw = Find(c);
    if (!cw || !TakesMnemonic(c) || MnemonicOf(cw->text) != key) continue;
    if (!IsWindowVisible(c)) continue;
    bool label = lstrcmpi(cw->className, "STATIC") == 0 || (cw->style & 0x0F) == BS_GROUPBOX;
    if (label) {
      size_t at = (first + k) % items.size();
      // Looks for the receiver in tab order after the label, wrapping round, and passes over
      // further labels and group boxes.
      for (size_t j = 1; j < items.size(); ++j) {
        HWND next = items[(at + j) % items.size()];
        if (Usable(next) && !TakesMnemonicLabel(next)) {
          DialogSetFocus(dialog, next);
          return true;
        }
      }
      // The key counts as used even when no control could take the focus, so the caller does not
      // beep.
      return true;
    }
    // A disabled button still claims its key, and the search does not go on to another control
    // with the same letter.
    if (!IsWindowEnabled(c)) return true;
    DWORD type = cw->style & 0x0F;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      DialogSetFocus(dialog, c);
      // A push button's click is reported straight to the dialog; the other kinds get kButtonClick
      // so that their own procedure handles it.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(cw->id, BN_CLICKED), static_cast<LPARAM>(c.value));
    } else {
      DialogSetFocus(dialog, c);
      SendMessage(c, kButtonClick, 0, 0);
    }
    return true;
  }
  return false;
}

// Sends the command even when the dialog has no such button, with an empty handle in lParam, so
// Esc reaches a dialog without a Cancel button. A disabled button blocks the command and beeps.
void ClickCommand(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(button.value));
}

// The keyboard interface for one message; false when the message is not the dialog's to take.
bool HandleDialogKey(HWND dialog, MSG* msg) {
  HWND target = msg->hwnd;
  LRESULT code = DlgCode(target, msg);
  // Tested before the switch, so it overrides every case below.
  if (code & DLGC_WANTALLKEYS) return false;
  switch (msg->message) {
    case WM_KEYDOWN:
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) return false;
          // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
          HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0);
          if (next) DialogSetFocus(dialog, next);
          return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return false;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back);
          if (next) {
            DialogSetFocus(dialog, next);
            // The code is asked again because next is another control than the one the key was
            // meant for.
            if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON) SendMessage(next, kButtonClick, 0, 0);
          }
          return true;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          // A focused push button takes Enter ahead of the default id.
          if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
            ClickCommand(dialog, GetDlgCtrlID(focus));
            return true;
          }
          LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          ClickCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return true;
        }
        case VK_ESCAPE:
          // Ctrl+Esc is not a Cancel and goes on as an ordinary key.
          if (GetKeyState(VK_CONTROL) < 0) return false;
          ClickCommand(dialog, IDCANCEL);
          return true;
        default: return false;
      }
    case WM_SYSKEYDOWN: {
      UINT vk = static_cast<UINT>(msg->wParam);
      if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        // Letter key codes are the capital ASCII letters, while MnemonicOf gives lower case, so
        // the key is lowered to match.
        std::string key(1, static_cast<char>(tolower(static_cast<int>(vk))));
        if (!DoMnemonic(dialog, key)) MessageBeep(0);
        return true;
      }
      return false;
    }
    case WM_SYSCHAR:
      // Letters outside ASCII are not covered by the key codes above and are matched here by
      // character.
      if (msg->wParam >= 0x80) {
        if (!DoMnemonic(dialog, LowerUtf8(Utf8Of(static_cast<uint32_t>(msg->wParam)))))
          MessageBeep(0);
        return true;
      }
      return msg->wParam != ' ' ? true : false;  // ASCII came as WM_SYSKEYDOWN already
    case WM_CHAR:
      if (code & DLGC_WANTCHARS) return false;
      if (msg->wParam > ' ') {
        // Without Alt a key that matches nothing is swallowed silently, with no beep.
        DoMnemonic(dialog, LowerUtf8(Utf8Of(static_cast<uint32_t>(msg->wParam))));
        return true;
      }
      return false;
    default: return false;
  }
}

// True means the message has been dealt with, whether as a dialog key or by the normal dispatch
// here, so the caller must not dispatch it again. False means it belongs to a window outside the
// dialog.
bool IsDialogMessageInternal(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return false;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  if (!HandleDialogKey(dialog, msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

int Units(int value, int base, int per) {
  // Multiplies before dividing to keep precision: 50 units with a base of 6 give 300 / 4 = 75,
  // whereas dividing first would give 72.
  return value * base / per;
}

// The controls' labels that pass a mnemonic on are not where it lands.
}  // namespace

DialogState* FindDialog(HWND window) {
  auto it = dialogs.find(window.value);
  return it == dialogs.end() ? nullptr : &it->second;
}

// The state owns the font, so both go together. A second call for the same window finds no entry
// and does nothing.
void ForgetDialog(HWND window) {
  auto it = dialogs.find(window.value);
  if (it == dialogs.end()) return;
  if (it->second.font) DeleteObject(it->second.font);
  dialogs.erase(it);
}

// Looks one level up only: a child nested deeper inside a control is not matched to the dialog.
HWND DialogOf(HWND window) {
  Window* w = Find(window);
  if (!w) return HWND();
  if (FindDialog(window)) return window;
  if ((w->style & WS_CHILD) && FindDialog(w->parent)) return w->parent;
  return HWND();
}

void UpdateDefaultButton(HWND dialog, HWND focus) {
  DialogState* d = FindDialog(dialog);
  if (!d) return;
  // A focused push button is shown as the default; with the focus elsewhere the button with the
  // default id is. The stored id itself does not change.
  HWND shown =
      focus && IsChild(dialog, focus) && IsPushButton(focus) ? focus : GetDlgItem(dialog, d->defId);
  for (HWND c : Controls(dialog)) {
    LRESULT code = DlgCode(c, nullptr);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Only buttons whose look differs from the wanted one get a message, so at most the old and
    // the new default change in the usual case.
    if (isDefault != (c == shown))
      SendMessage(c, BM_SETSTYLE, c == shown ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void DialogSetFocus(HWND dialog, HWND control) {
  if (!control) return;
  // The selection range from 0 to -1 covers the whole text, so typing replaces it.
  if (DlgCode(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  UpdateDefaultButton(dialog, control);
}

void FocusChanged(HWND previous, HWND now) {
  (void)previous;
  HWND dialog = DialogOf(now);
  // When the dialog window itself has the focus, DialogOf returns that same handle and the buttons
  // are left as they are.
  if (dialog && dialog != now) UpdateDefaultButton(dialog, now);
}

// Unlike TakesMnemonic this counts every static, whatever its kind or SS_NOPREFIX, since the focus
// must not land on any of them.
bool TakesMnemonicLabel(HWND w) {
  Window* cw = Find(w);
  if (!cw) return false;
  if (lstrcmpi(cw->className, "STATIC") == 0) return true;
  return lstrcmpi(cw->className, "BUTTON") == 0 && (cw->style & 0x0F) == BS_GROUPBOX;
}

}  // namespace win::user

namespace win {

using user::DialogState;

const DialogTemplate* FindDialogTemplate(uintptr_t id) {
  const ModuleResources& r = CurrentResources();
  for (size_t i = 0; i < r.dialogCount; ++i)
    if (r.dialogs[i] && r.dialogs[i]->id == id) return r.dialogs[i];
  return nullptr;
}

LONG GetDialogBaseUnits() {
  SIZE s = gdi::FontBaseUnits(gdi::DefaultFont());
  // Width in the low half, height in the high half: a base of 6 by 13 gives 0x000D0006.
  return static_cast<LONG>((s.cx & 0xFFFF) | ((s.cy & 0xFFFF) << 16));
}

// Uses the base of this dialog's own font, which can differ from GetDialogBaseUnits. One
// horizontal unit is a quarter of the base width and one vertical unit an eighth of its height.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  DialogState* d = user::FindDialog(dialog);
  if (!d || !rect) return FALSE;
  rect->left = user::Units(rect->left, d->base.cx, 4);
  rect->right = user::Units(rect->right, d->base.cx, 4);
  rect->top = user::Units(rect->top, d->base.cy, 8);
  rect->bottom = user::Units(rect->bottom, d->base.cy, 8);
  return TRUE;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* t, HWND owner,
                               DLGPROC proc, LPARAM param) {
  if (seam::ShouldFail("CreateDialog")) return HWND();
  if (!t) return HWND();
  HFONT font = CreatePointFont(t->fontFace ? t->fontFace : "MS Sans Serif",
                               t->pointSize > 0 ? t->pointSize : 8, FW_NORMAL);
  if (!font) return HWND();
  SIZE base = gdi::FontBaseUnits(font);

  // WS_VISIBLE is held back so the dialog does not appear before WM_INITDIALOG has set it up. The
  // low 16 bits hold the DS_ flags, which are read from the template instead.
  DWORD style = (t->style & ~WS_VISIBLE & ~0xFFFFu) | WS_POPUP;
  DWORD exStyle = (t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  // WS_CAPTION consists of two bits, hence the comparison with the whole value. A template that
  // asks for no caption, modal frame or border gets a thin border.
  if ((style & WS_CAPTION) != WS_CAPTION && !(exStyle & WS_EX_DLGMODALFRAME) &&
      (t->style & WS_BORDER) == 0)
    style |= WS_BORDER;
  RECT in = user::NonClientInsets(style, exStyle);
  int cw = user::Units(t->cx, base.cx, 4), ch = user::Units(t->cy, base.cy, 8);
  // The template gives the size of the client area, so the frame is added on top of it.
  int width = cw + in.left + in.right, height = ch + in.top + in.bottom;
  int x = user::Units(t->x, base.cx, 4), y = user::Units(t->y, base.cy, 8);
  // Template coordinates are in the owner's client area (on the screen without an owner, or
  // with DS_ABSALIGN), so a dialog opened over another appears over it; it is kept on the screen.
  if (owner && !(t->style & DS_ABSALIGN)) {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    x += origin.x;
    y += origin.y;
  }
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The outer max wins, so a dialog wider than the screen starts at 0 and its left edge stays
  // visible. On a 640 wide screen a dialog of 200 at x = 500 moves to 440.
  x = std::max(0, std::min(x, sw - width));
  y = std::max(0, std::min(y, sh - height));

  HWND dialog = CreateWindowEx(exStyle, user::kDialogClass, t->caption ? t->caption : "", style, x,
                               y, width, height, owner, HMENU(), instance, nullptr);
  if (!dialog) {
    // Until the state exists the font belongs to this function; from then on ForgetDialog deletes
    // it.
    DeleteObject(font);
    return HWND();
  }
  // Messages sent while the window was being created found no state, so the dialog's procedure
  // sees none of them. The state must exist before the controls do, as they may already send to
  // their parent.
  DialogState& d = user::dialogs[dialog.value];
  d.proc = proc;
  d.font = font;
  d.base = base;

  for (size_t i = 0; i < t->itemCount; ++i) {
    const DialogItem& item = t->items[i];
    // For a child window the menu argument carries the control id, kept to 16 bits as in
    // GetDlgItem.
    uint32_t id = static_cast<uint32_t>(item.id) & 0xFFFF;
    HWND c = CreateWindowEx(0, item.className, item.text ? item.text : "",
                            (item.style | WS_CHILD) & ~WS_POPUP, user::Units(item.x, base.cx, 4),
                            user::Units(item.y, base.cy, 8), user::Units(item.cx, base.cx, 4),
                            user::Units(item.cy, base.cy, 8), dialog, HMENU(id), instance, nullptr);
    if (!c) {
      // Destroying the window also removes the controls made so far, and its WM_NCDESTROY releases
      // the state and the font.
      DestroyWindow(dialog);
      return HWND();
    }
    SendMessage(c, WM_SETFONT, ToParam(font), FALSE);
    if (item.icon) SendMessage(c, STM_SETICON, ToParam(LoadIcon(instance, item.icon)), 0);
  }
  // The first default push button of the template is the default id.
  for (HWND c : user::Controls(dialog))
    if (user::DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON) {
      d.defId = GetDlgCtrlID(c);
      break;
    }

  HWND first = GetNextDlgTabItem(dialog, HWND(), FALSE);
  SendMessage(dialog, WM_SETFONT, ToParam(font), FALSE);
  LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, ToParam(first), param);
  // The procedure may have destroyed the dialog in WM_INITDIALOG; the reference d is dead then and
  // is not used from here on.
  if (!IsWindow(dialog)) return HWND();
  // A nonzero answer leaves the focus to the dialog manager. The control is checked again because
  // the procedure may have removed it.
  if (setFocus && first && IsWindow(first)) {
    if (IsWindowVisible(dialog))
      user::DialogSetFocus(dialog, first);
    else if (DialogState* again = user::FindDialog(dialog)) {
      // A hidden dialog cannot hold the focus yet, so the control is stored for RestoreFocus to
      // use on activation.
      again->savedFocus = first;
      if (user::DlgCode(first, nullptr) & DLGC_HASSETSEL) SendMessage(first, EM_SETSEL, 0, -1);
    }
  } else if (!setFocus && GetFocus() && IsChild(dialog, GetFocus())) {
    // The procedure placed the focus itself, and that choice is stored so activation does not
    // replace it.
    if (DialogState* again = user::FindDialog(dialog)) again->savedFocus = GetFocus();
  }
  // Makes up for the WS_VISIBLE taken out of the style above.
  if ((t->style & WS_VISIBLE) && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

HWND CreateDialogParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                       LPARAM param) {
  // An unknown id gives a null template, which ends in an empty handle.
  return CreateDialogIndirectParam(instance, FindDialogTemplate(templateId), owner, proc, param);
}

HWND CreateDialog(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateId, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* t, HWND owner, DLGPROC proc,
                           LPARAM param) {
  // Once the session ends nothing answers a dialog any more; a window asking during its
  // destruction must not keep the end waiting.
  if (user::SessionEnding()) return -1;
  // The owner may be given as a control, but it is the top-level window that has to be disabled.
  HWND ownerTop = owner ? user::TopLevelOf(owner) : HWND();
  // The owner is disabled before the dialog exists, so that its procedure sees the state the
  // dialog will run in.
  bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop);
  // Disabling takes the focus from the owner's control before the owner is deactivated, so a
  // dialog owner keeps that control now, to get the focus back there afterwards.
  if (DialogState* o = disabledOwner ? user::FindDialog(ownerTop) : nullptr) {
    HWND focus = GetFocus();
    if (focus && IsChild(ownerTop, focus)) o->savedFocus = focus;
  }
  if (disabledOwner) EnableWindow(ownerTop, FALSE);
  HWND dialog = CreateDialogIndirectParam(instance, t, ownerTop, proc, param);
  if (!dialog) {
    // Without this a failed creation would leave the owner disabled with no dialog to end.
    if (disabledOwner) EnableWindow(ownerTop, TRUE);
    return -1;
  }
  if (DialogState* d = user::FindDialog(dialog)) {
    // Set only after creation, so an EndDialog called during WM_INITDIALOG just marks the state;
    // the loop below then ends at once and the owner is enabled further down.
    d->modal = true;
    d->enablesOwner = disabledOwner;
  }
  DialogState* d = user::FindDialog(dialog);
  if (d && !d->ended && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    // Looked up on each round, since the message just handled may have ended or destroyed the
    // dialog.
    d = user::FindDialog(dialog);
    if (!d || d->ended || !IsWindow(dialog)) break;
    MSG msg;
    if (!GetMessage(&msg, HWND(), 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
    // Messages for windows outside the dialog are still dispatched, so the rest of the program
    // keeps painting and running its timers.
    if (!user::IsDialogMessageInternal(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  d = user::FindDialog(dialog);
  int result = d ? d->result : -1;
  if (d && !d->ended) result = -1;  // destroyed from outside, or the session ended
  // The owner comes back before the dialog goes, so that activation returns to it.
  if (disabledOwner && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
  // WM_NCDESTROY erases the state, so the result has to be read before this.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  // This loop has used up the quit message, so it is posted again for the loop outside.
  if (quit) PostQuitMessage(quitCode);
  return result;
}

int DialogBoxParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                   LPARAM param) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (!t) return -1;
  return DialogBoxIndirectParam(instance, t, owner, proc, param);
}

int DialogBox(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateId, owner, proc, 0);
}

// Only marks the dialog as ended. A modal one is destroyed by its loop, while a modeless one stays
// until its owner destroys it.
BOOL EndDialog(HWND dialog, int result) {
  DialogState* d = user::FindDialog(dialog);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  // A modal dialog goes when its loop next looks; a hidden dialog no longer takes input.
  if (d->modal) {
    HWND owner = GetWindowOwner(dialog);
    // Enabled before the dialog is hidden, so that activation can pass to the owner. It is skipped
    // when the owner was already disabled before the dialog ran.
    if (d->enablesOwner && owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    ShowWindow(dialog, SW_HIDE);
    if (owner && IsWindowVisible(owner)) SetActiveWindow(owner);
  }
  // Wakes a loop waiting in GetMessage so that it sees the ended mark.
  PostMessage(HWND(), WM_NULL, 0, 0);
  return TRUE;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  // The filter is called here and not in IsDialogMessageInternal, because the modal loop calls it
  // too and would otherwise run it twice for one message.
  if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
  return user::IsDialogMessageInternal(dialog, msg) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  user::Window* w = user::Find(dialog);
  if (!w) return HWND();
  // Ids are compared as 16 bits, so -1 finds a control whose id is 0xFFFF.
  uint32_t want = static_cast<uint32_t>(id) & 0xFFFF;
  for (HWND c : w->children)
    if (user::Window* cw = user::Find(c); cw && cw->id == want) return c;
  return HWND();
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control also gives 0, which cannot be told from a control's own answer of 0.
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, std::string& out, int bufferSize) {
  out.clear();
  HWND c = GetDlgItem(dialog, id);
  return c ? GetWindowText(c, out, bufferSize) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Only the low 16 bits count: 0xFFFF is written as "-1" when signed and as "65535" when not.
  std::string text = isSigned ? std::to_string(static_cast<int16_t>(value & 0xFFFF))
                              : std::to_string(value & 0xFFFF);
  return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set first, so that every early return below reports failure; the returned 0 alone cannot show
  // it.
  if (translated) *translated = FALSE;
  std::string text;
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, text, 64);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return 0;
  long long v = 0;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) {
    v = v * 10 + (text[i] - '0');
    // Stops long digit strings before v can overflow. The limit lies above both ranges checked at
    // the end, so no valid number is lost.
    if (v > 70000) return 0;
    ++i;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Anything but spaces after the digits makes the whole text invalid: "12 " is 12, but "12a"
  // fails.
  if (i != text.size()) return 0;
  if (negative) v = -v;
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (translated) *translated = TRUE;
  // A negative number comes back as its 16-bit pattern, so -1 is 0xFFFF and the caller has to cast
  // it to a signed 16-bit type.
  return static_cast<UINT>(v & 0xFFFF);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> items = user::Controls(dialog);
  if (items.empty()) return HWND();
  auto at = std::find(items.begin(), items.end(), control);
  size_t n = items.size();
  // For a control not in the list the start is chosen so that the first step lands on the first
  // item going forward, or on the last going back.
  size_t start =
      at == items.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(at - items.begin());
  for (size_t k = 1; k <= n; ++k) {
    // Adding n before subtracting k keeps the unsigned value from wrapping: with four items, start
    // 0 and k = 1, going back gives 3. The last step, k = n, comes back to the start itself.
    size_t i = previous ? (start + n - k) % n : (start + k) % n;
    HWND c = items[i];
    if ((user::StyleOf(c) & WS_TABSTOP) && user::Usable(c)) return c;
  }
  // With no usable tab stop the caller gets its own control back, which may be an empty handle.
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> items = user::Controls(dialog);
  auto at = std::find(items.begin(), items.end(), control);
  if (at == items.end()) return HWND();
  size_t i = at - items.begin();
  // The group: from the item with WS_GROUP at or before the control up to the next WS_GROUP.
  size_t begin = i;
  while (begin > 0 && !(user::StyleOf(items[begin]) & WS_GROUP)) --begin;
  size_t end = i + 1;
  while (end < items.size() && !(user::StyleOf(items[end]) & WS_GROUP)) ++end;
  size_t n = end - begin;
  for (size_t k = 1; k < n; ++k) {
    // Steps within the group and wraps at its ends: for a group at 2 to 4 and the control at 4,
    // going forward gives 2 + (2 + 1) % 3 = 2.
    size_t j = previous ? begin + (i - begin + n - k) % n : begin + (i - begin + k) % n;
    if (user::Usable(items[j])) return items[j];
  }
  return control;
}

}  // namespace win
