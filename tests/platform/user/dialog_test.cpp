// The dialog manager: templates laid out, the keyboard interface, the modal loop, the default
// button, WM_NEXTDLGCTL, message boxes.
#include <gtest/gtest.h>

#include "platform/user/dialog_harness.h"

using namespace win;
using dialogtest::Commands;
using dialogtest::RunModal;
using msgtable::Entry;
using msgtable::kAnyLParam;
using msgtable::kSent;

namespace {

std::vector<int> focusTrail;  // the focused control's id after each Tab or Shift+Tab

// Reads the focus when Tab is released, because the press has by then gone through the dialog
// manager and moved it. Shift+Tab releases the same key and is recorded too. Returning 0 lets the
// message go on to the dialog.
LRESULT TrailHook(int code, WPARAM, LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && m->message == WM_KEYUP && m->wParam == VK_TAB)
    focusTrail.push_back(GetDlgCtrlID(GetFocus()));
  return 0;
}

// Keeps a message filter hook installed for one scope. The destructor removes it even when a
// failed ASSERT leaves the test early, so it can't act on later tests.
struct Hooked {
  HOOKPROC proc;
  explicit Hooked(HOOKPROC p) : proc(p) { SetWindowsHook(WH_MSGFILTER, p); }
  ~Hooked() { UnhookWindowsHook(WH_MSGFILTER, proc); }
};

std::vector<std::string> Keys(const std::vector<std::string>& names, int start = 100) {
  std::vector<std::string> lines;
  int t = start;
  for (const std::string& n : names)
    lines.push_back(std::to_string(t += 50) +
                    (n.rfind("text:", 0) == 0 ? " text " + n.substr(5) : " key " + n));
  return lines;
}

}  // namespace

// Every template makes a dialog whose controls all lie inside its client area and whose texts
// fit their controls: nothing is cut off in the system font.
TEST(DialogTemplates, EveryControlAndTextFits) {
  dialogtest::Start({});
  for (uintptr_t id : {2000, 2001, 2002, 2003, 2006, 2007, 2008, 2009, 102, 104, 111}) {
    SCOPED_TRACE(id);
    const DialogTemplate* t = FindDialogTemplate(id);
    ASSERT_NE(t, nullptr);
    HWND dialog = CreateDialogParam(HINSTANCE(1), id, HWND(), dialogtest::RecordingProc, 0);
    ASSERT_TRUE(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    HDC dc = GetDC(dialog);
    // A context doesn't take on the dialog's font by itself; without this the texts would be
    // measured in another font than the one the controls use.
    SelectObject(
        dc, HandleFromParam<HFONT>(static_cast<uintptr_t>(SendMessage(dialog, WM_GETFONT, 0, 0))));
    for (size_t i = 0; i < t->itemCount; ++i) {
      const DialogItem& item = t->items[i];
      SCOPED_TRACE(item.text);
      HWND c = GetDlgItem(dialog, item.id);
      ASSERT_TRUE(c);
      RECT r;
      GetWindowRect(c, &r);
      // GetWindowRect answers in screen coordinates, so both corners are converted before they are
      // compared with the client area. Right and bottom are exclusive edges, which is why equality
      // with the client size still fits.
      POINT tl{r.left, r.top}, br{r.right, r.bottom};
      ScreenToClient(dialog, &tl);
      ScreenToClient(dialog, &br);
      EXPECT_GE(tl.x, 0);
      EXPECT_GE(tl.y, 0);
      EXPECT_LE(br.x, client.right);
      EXPECT_LE(br.y, client.bottom);
      std::string cls = item.className;
      DWORD kind = item.style & 0x1F;
      // A control without text has nothing to measure, and an edit scrolls its content instead of
      // having to fit it.
      if (!*item.text || cls == "EDIT") continue;
      // The static kinds up to SS_RIGHT (left, centred, right) break their text into lines; the
      // other kinds and the buttons are measured as one line.
      bool wraps = cls == "STATIC" && kind <= SS_RIGHT;
      RECT m{0, 0, r.right - r.left - (cls == "BUTTON" && (kind == BS_AUTOCHECKBOX) ? 17 : 0), 0};
      if (cls == "BUTTON" && kind != BS_AUTOCHECKBOX) m.right -= 4;
      // DT_CALCRECT draws nothing and writes the needed size into m. With DT_WORDBREAK the given
      // width is the limit and the height grows with the lines, so the height is checked only for
      // texts that wrap.
      DrawText(dc, item.text, -1, &m, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
      EXPECT_LE(m.right - m.left, r.right - r.left) << "too wide";
      if (wraps) {
        EXPECT_LE(m.bottom - m.top, r.bottom - r.top) << "too many lines";
      }
    }
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
  }
}

TEST(DialogTemplates, ControlsComeInTemplateOrderWithTheirClasses) {
  dialogtest::Start({});
  HWND dialog = CreateDialogParam(HINSTANCE(1), 2003, HWND(), dialogtest::RecordingProc, 0);
  ASSERT_TRUE(dialog);
  // Both bits are masked and only WS_DISABLED may remain, so control 1003 must be hidden as well
  // as disabled.
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog, 1003), GWL_STYLE) & (WS_VISIBLE | WS_DISABLED),
            WS_DISABLED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1007)));
  // The answer carries the default button's id in the low word and DC_HASDEFID in the high word.
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
  std::string caption;
  GetWindowText(dialog, caption, 64);
  EXPECT_EQ(caption, "Bildsvep - inställningar");
  DestroyWindow(dialog);
}

// Tab walks the tab stops of template 2003 in template order, skipping disabled and hidden
// ones; Shift+Tab walks back; the focus starts at the first tab stop.
TEST(DialogKeyboard, TabOrderOfTheConfigurationTemplate) {
  focusTrail.clear();
  Hooked hook(TrailHook);
  // The template has 14 tab stops and the focus starts at 1024. Thirteen tabs lead from 1002 to
  // 112, the fourteenth wraps round to 1024, and Shift+Tab wraps back to 112. The starting focus
  // is not in the trail, which gets an entry only after a Tab.
  std::vector<std::string> keys(14, "tab");
  keys.push_back("shift+tab");
  // Ends the modal loop; if the input ran out first, the result would be -1 and not IDCANCEL.
  keys.push_back("escape");
  EXPECT_EQ(RunModal(2003, Keys(keys)), IDCANCEL);
  std::vector<int> want = {1002, 1005, 1009, 300, 1010, 1025, 1026, 1027,
                           108,  109,  1,    2,   112,  1024, 112};
  EXPECT_EQ(focusTrail, want);
}

struct KeyCase {
  const char* name;
  uintptr_t templateId;
  std::vector<std::string> keys;
  int result;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EndTheDialogAsExpected) {
  const KeyCase& c = GetParam();
  // Any click ends the dialog with the id of the clicked control, so the result tells which button
  // the keys reached. Controls 1010 and 108 are excepted and leave the dialog open.
  dialogtest::endOn = [](HWND, int id, int code) {
    return code == BN_CLICKED && id != 1010 && id != 108;
  };
  EXPECT_EQ(RunModal(c.templateId, Keys(c.keys)), c.result);
}

// In template 2003 the focus starts at the first tab stop, so one Shift+Tab wraps to the last,
// button 112, which Enter or Space then presses. The AltGr case needs its closing escape: were the
// letter taken as a mnemonic, the dialog would already have ended with 109, as it does for Alt+V.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogKeys,
    ::testing::Values(
        KeyCase{"EnterPressesTheDefault", 2003, {"return"}, IDOK},
        KeyCase{"EscapeIsCancel", 2003, {"escape"}, IDCANCEL},
        KeyCase{"AltLetterClicksItsButton", 2003, {"alt+v"}, 109},
        // Control with Alt is AltGr, which types a character: no mnemonic.
        KeyCase{"AltGrLetterIsNoMnemonic", 2003, {"ctrl+alt+v", "escape"}, IDCANCEL},
        KeyCase{"EscapeEndsTheNotice", 2002, {"escape"}, IDCANCEL},
        KeyCase{"SystemMenuCloseIsCancel", 2003, {"alt+space", "down", "down", "return"}, IDCANCEL},
        KeyCase{"SystemMenuMnemonic", 2006, {"alt+space", "text:s"}, IDCANCEL},
        KeyCase{"AltF4IsCancel", 2007, {"alt+f4"}, IDCANCEL},
        KeyCase{"EnterOnAFocusedButtonPressesIt", 2003, {"shift+tab", "return"}, 112},
        KeyCase{"SpaceClicksTheFocusedButton", 2003, {"shift+tab", "space"}, 112},
        KeyCase{"PlainLetterOnAButtonIsAMnemonic", 2003, {"shift+tab", "text:v"}, 109},
        KeyCase{"EnterInTheSearchDialogStarts", 2008, {"return"}, IDOK},
        KeyCase{"SkipIsTheDefaultOfTheAddDialog", 2009, {"return"}, 3}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Control with Alt+V is AltGr+V, a character on some keyboards: an edit does not paste for it,
// as it does for Control+V.
TEST(DialogKeyboard, AltGrLetterDoesNotPasteIntoAnEdit) {
  for (bool altGr : {true, false}) {
    SCOPED_TRACE(altGr ? "ctrl+alt+v" : "ctrl+v");
    // Set anew in each round because RunModal clears it. The edit itself puts "klipp" on the
    // clipboard and is then emptied, so any text found later came from a paste. FALSE tells the
    // dialog manager to leave the focus where SetFocus put it.
    dialogtest::onInit = [](HWND d) {
      HWND edit = GetDlgItem(d, 1017);
      SetWindowText(edit, "klipp");
      SendMessage(edit, EM_SETSEL, 0, -1);
      SendMessage(edit, WM_COPY, 0, 0);
      SetWindowText(edit, "");
      SetFocus(edit);
      return FALSE;
    };
    // A start value that no paste gives, so a dialog that never reached Cancel is not mistaken for
    // an empty edit.
    std::string text = "<not ended>";
    // The text is fetched here because the edit is gone once RunModal returns. Notifications from
    // the edit come through here too and must not end the dialog.
    dialogtest::endOn = [&text](HWND d, int id, int) {
      if (id != IDCANCEL) return false;
      GetDlgItemText(d, 1017, text, 64);
      return true;
    };
    RunModal(2008, Keys({altGr ? "ctrl+alt+v" : "ctrl+v", "escape"}));
    EXPECT_EQ(text, altGr ? "" : "klipp");
  }
}

// Two controls share "o" ("T&ona in / ut" and "&Om..."): the first Alt+O ticks the check box,
// the second reaches the button. A label's mnemonic moves the focus to the control after it.
TEST(DialogKeyboard, MnemonicsReachCheckBoxesEditsAndCycle) {
  // The checks run when OK is clicked, while the dialog still exists: Alt+O has ticked 1010, Alt+N
  // has moved the focus to 1025, and Enter gives OK.
  dialogtest::endOn = [](HWND d, int id, int code) {
    if (id == IDOK) {
      EXPECT_EQ(IsDlgButtonChecked(d, 1010), 1u);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1025);
    }
    return code == BN_CLICKED && (id == IDOK || id == 112);
  };
  EXPECT_EQ(RunModal(2003, Keys({"alt+o", "alt+n", "return"})), IDOK);
  const std::vector<Entry> kCheckBoxMnemonicSeq = {
      {WM_COMMAND, kSent, MAKEWPARAM(1010, BN_CLICKED), 0}};
  EXPECT_SEQUENCE(Commands(1010), kCheckBoxMnemonicSeq);
  // RunModal has dropped the first function, so the second run needs its own. Here the first Alt+O
  // clicks 1010, which doesn't end the dialog, and the second ends it with 112.
  dialogtest::endOn = [](HWND, int id, int code) { return code == BN_CLICKED && id != 1010; };
  EXPECT_EQ(RunModal(2003, Keys({"alt+o", "alt+o"})), 112);
}

// Typing into an edit tells the parent EN_UPDATE and then EN_CHANGE for every character.
TEST(DialogMessages, TypingSendsUpdateThenChange) {
  std::vector<std::string> script = {"150 text ab", "300 key escape"};
  EXPECT_EQ(RunModal(2000, script), IDCANCEL);
  std::vector<Entry> got;
  // The log may also hold other notifications from the edit, such as focus changes, so only the
  // two kinds are kept. Two characters give two pairs.
  for (const Entry& e : Commands(104))
    if (HIWORD(e.wParam) == EN_UPDATE || HIWORD(e.wParam) == EN_CHANGE) got.push_back(e);
  const std::vector<Entry> kTypeTwoSeq = {{WM_COMMAND, kSent, MAKEWPARAM(104, EN_UPDATE), 0},
                                          {WM_COMMAND, kSent, MAKEWPARAM(104, EN_CHANGE), 0},
                                          {WM_COMMAND, kSent, MAKEWPARAM(104, EN_UPDATE), 0},
                                          {WM_COMMAND, kSent, MAKEWPARAM(104, EN_CHANGE), 0}};
  EXPECT_SEQUENCE(got, kTypeTwoSeq);
}

// DM_SETDEFID moves the default look and Enter's target; a disabled default does nothing.
TEST(DialogMessages, DefaultButtonFollowsSetDefIdAndFocus) {
  // Returning FALSE keeps the focus on 105, so Enter goes to the default id, now IDCANCEL.
  // WM_GETDLGCODE shows which button has the default look: Cancel must have gained it and OK lost
  // it.
  dialogtest::onInit = [](HWND d) {
    SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
    EnableWindow(GetDlgItem(d, IDOK), FALSE);
    SetFocus(GetDlgItem(d, 105));
    EXPECT_EQ(SendMessage(GetDlgItem(d, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(GetDlgItem(d, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
    return FALSE;
  };
  EXPECT_EQ(RunModal(2000, Keys({"return"})), IDCANCEL);
}

TEST(DialogMessages, NextDlgCtlMovesTheFocusAndSelectsAnEdit) {
  dialogtest::onInit = [](HWND d) {
    SetDlgItemText(d, 1025, "12");
    // Posted and not sent, so that it is handled after the dialog manager has set the first focus,
    // which TRUE below asks for. The last argument TRUE says that wParam is a control's handle and
    // not a direction.
    PostMessage(d, WM_NEXTDLGCTL, ToParam(GetDlgItem(d, 1025)), TRUE);
    return TRUE;
  };
  dialogtest::endOn = [](HWND d, int id, int code) {
    if (id == IDOK) {
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1025);
      // Text "12" has two characters, so a full selection runs from 0 to 2.
      EXPECT_EQ(SendDlgItemMessage(d, 1025, EM_GETSEL, 0, 0), MAKELPARAM(0, 2));
    }
    return code == BN_CLICKED;
  };
  EXPECT_EQ(RunModal(2003, Keys({"return"})), IDOK);
}

// The modal loop disables the owner while it runs and enables it again after; the result is
// what EndDialog was given.
TEST(DialogModal, OwnerDisabledDuringTheLoopAndResultReturned) {
  // The owner and the dialog must live on the same screen, and RunModal would start a new one.
  // DialogBoxParam is therefore called directly, and onInit and endOn have to be reset by hand at
  // the end.
  dialogtest::Start(Keys({"escape", "return"}));
  // Created before onInit and endOn are set, so the owner's own WM_INITDIALOG doesn't run the
  // check meant for the modal dialog.
  HWND owner = CreateDialogParam(HINSTANCE(1), 2002, HWND(), dialogtest::RecordingProc, 0);
  ShowWindow(owner, SW_SHOWNORMAL);
  ASSERT_TRUE(IsWindowEnabled(owner));
  static HWND seenOwner;
  seenOwner = owner;
  dialogtest::onInit = [](HWND) {
    EXPECT_FALSE(IsWindowEnabled(seenOwner));
    return TRUE;
  };
  // Ends the dialog itself to give a result that is no control id. Returning true would make
  // RecordingProc call EndDialog once more with the id of the control.
  dialogtest::endOn = [](HWND d, int id, int code) {
    if (code == BN_CLICKED) EndDialog(d, id == IDCANCEL ? 42 : 0);
    return false;
  };
  EXPECT_EQ(DialogBoxParam(HINSTANCE(1), 2001, owner, dialogtest::RecordingProc, 0), 42);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  dialogtest::onInit = nullptr;
  dialogtest::endOn = nullptr;
  DestroyWindow(owner);
}

// The message filter sees F1 before the dialog; a hook that consumes it keeps it from the
// dialog, and the message it posts arrives.
namespace {
UINT helpMessage;
LRESULT HelpHook(int code, WPARAM, LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN && m->wParam == VK_F1) {
    // The key message is addressed to the focused control, so the loop climbs through the parents
    // until it meets a window without WS_CHILD, which is the dialog.
    HWND top = m->hwnd;
    while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    PostMessage(top, helpMessage, 7, 0);
    return 1;
  }
  return 0;
}
}  // namespace

TEST(DialogModal, MessageFilterSeesF1First) {
  // Registered before the dialog runs, because HelpHook posts this number. It lies at 0xC000 or
  // above, where RecordingProc logs a message as posted, with the 7 in wParam.
  helpMessage = RegisterWindowMessage("DialogTestHelp");
  Hooked hook(HelpHook);
  EXPECT_EQ(RunModal(2000, Keys({"f1", "escape"})), IDCANCEL);
  const std::vector<Entry> kF1Seq = {{helpMessage, msgtable::kPosted, 7, 0},
                                     {WM_COMMAND, kSent, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}};
  std::vector<Entry> got;
  for (const Entry& e : dialogtest::log)
    if (e.message == helpMessage || HIWORD(e.wParam) == BN_CLICKED) got.push_back(e);
  EXPECT_SEQUENCE(got, kF1Seq);
}

TEST(DialogItems, IntAndTextAccess) {
  dialogtest::Start({});
  HWND d = CreateDialogParam(HINSTANCE(1), 2003, HWND(), dialogtest::RecordingProc, 0);
  // Text that can't be read gives 0 with ok FALSE. The limit is 16 bits: 65535 is taken, 65536
  // refused. Unsigned reading refuses "-1", and spaces around the number are ignored.
  struct IntCase {
    const char* text;
    BOOL ok;
    UINT value;
  } cases[] = {{"32", TRUE, 32},       {"", FALSE, 0},      {"-1", FALSE, 0}, {"abc", FALSE, 0},
               {"65535", TRUE, 65535}, {"65536", FALSE, 0}, {" 7 ", TRUE, 7}};
  for (const IntCase& c : cases) {
    SetDlgItemText(d, 1025, c.text);
    // Neither TRUE nor FALSE, so a call that left ok untouched would fail the comparison.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(d, 1025, &ok, FALSE), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(d, 1025, 17, FALSE);
  std::string text;
  EXPECT_EQ(GetDlgItemText(d, 1025, text, 10), 2);
  EXPECT_EQ(text, "17");
  CheckDlgButton(d, 1026, 1);
  EXPECT_EQ(IsDlgButtonChecked(d, 1026), 1u);
  EXPECT_FALSE(GetDlgItem(d, 4711));
  DestroyWindow(d);
}

struct BoxCase {
  const char* name;
  UINT type;
  std::vector<std::string> keys;
  int result;
};

class MessageBoxKeys : public ::testing::TestWithParam<BoxCase> {};

// The box is ended by its own buttons, so endOn plays no part; the value compared is the id of the
// button that answered.
TEST_P(MessageBoxKeys, Answer) {
  const BoxCase& c = GetParam();
  dialogtest::Start(Keys(c.keys));
  EXPECT_EQ(MessageBox(HWND(), "Är du säker på att du vill ta bort filen från listan?", "Bildsvep",
                       c.type),
            c.result);
}

// Escape gives IDOK when OK is alone and IDCANCEL when there is a Cancel button. With only Yes and
// No it does nothing, so that case goes on to Alt+J, which answers Yes. MB_DEFBUTTON2 makes Enter
// choose No.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxKeys,
    ::testing::Values(
        BoxCase{"OkAloneEnter", MB_OK, {"return"}, IDOK},
        BoxCase{"OkAloneEscape", MB_OK | MB_ICONHAND, {"escape"}, IDOK},
        BoxCase{"YesNoSecondDefault", MB_YESNO | MB_DEFBUTTON2, {"return"}, IDNO},
        BoxCase{"YesNoIgnoresEscape", MB_YESNO | MB_ICONHAND, {"escape", "alt+j"}, IDYES},
        BoxCase{"YesNoCancelEscape", MB_YESNOCANCEL | MB_DEFBUTTON2, {"escape"}, IDCANCEL},
        BoxCase{"YesNoCancelMnemonic", MB_YESNOCANCEL | MB_ICONEXCLAMATION, {"text:n"}, IDNO},
        BoxCase{"TabThenEnter", MB_YESNO, {"tab", "return"}, IDNO}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

// A long text wraps: the box grows in height, not beyond the screen's width.
TEST(MessageBoxLayout, LongTextWrapsAndTheBoxFitsIt) {
  dialogtest::Start(Keys({"return"}));
  // Static because the hook must be a plain function pointer, and a lambda that captures can't
  // become one.
  static RECT small, large;
  std::string text(400, 'x');
  // Puts a space at 7, 15, 23 and so on, which makes words of seven letters and gives the text
  // places to break.
  for (size_t i = 7; i < text.size(); i += 8) text[i] = ' ';
  static int seen = 0;
  // Set again on each run, so that repeating the test in one process starts with the small box.
  seen = 0;
  LRESULT(*hook)
  (int, WPARAM, LPARAM) = [](int code, WPARAM, LPARAM lParam) -> LRESULT {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN) {
      HWND top = m->hwnd;
      while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
      // The Return press is filtered while the box is still open, the last chance to measure it.
      // The first press fills small, a later one large.
      GetWindowRect(top, seen++ ? &large : &small);
    }
    return 0;
  };
  Hooked h(hook);
  MessageBox(HWND(), "Kort.", "Bildsvep", MB_OK);
  // The first box has used up its script, so the second gets a new one; the hook stays installed
  // over both.
  dialogtest::Start(Keys({"return"}));
  MessageBox(HWND(), text.c_str(), "Bildsvep", MB_OK);
  EXPECT_GT(large.bottom - large.top, small.bottom - small.top);
  EXPECT_LE(large.right - large.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(large.left, 0);
}
