// The controls driven by the messages the mouse and keyboard bring, one control at a time in a
// dialog made from the program's templates; what reaches the parent is compared with tables.
#include <gtest/gtest.h>

#include "platform/user/dialog_harness.h"

using namespace win;
using msgtable::Entry;
using msgtable::kSent;

namespace {

constexpr WPARAM kShift = 0x0004, kControl = 0x0008;

class ControlTest : public ::testing::Test {
 protected:
  void Open(uintptr_t id) {
    dialogtest::Start({});
    dialog = CreateDialogParam(HINSTANCE(1), id, HWND(), dialogtest::RecordingProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOWNORMAL);
    dialogtest::log.clear();
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  HWND Item(int id) { return GetDlgItem(dialog, id); }
  // Entries of the log from control `id` with one of the given codes (WM_COMMAND), or all
  // WM_HSCROLL / WM_DRAWITEM entries.
  std::vector<Entry> From(int id, std::initializer_list<WORD> codes) {
    std::vector<Entry> out;
    for (const Entry& e : dialogtest::log) {
      if (e.message != WM_COMMAND) {
        if (e.message == WM_HSCROLL ||
            (e.message == WM_DRAWITEM && static_cast<int>(e.wParam) == id))
          out.push_back(e);
        continue;
      }
      if (LOWORD(e.wParam) != id) continue;
      for (WORD c : codes)
        if (HIWORD(e.wParam) == c) out.push_back(e);
    }
    return out;
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  HWND dialog;
};

Entry Command(int id, WORD code) {
  return {WM_COMMAND, kSent, MAKEWPARAM(id, code), 0};
}

}  // namespace

// Sorted without regard to case; click, Shift-click and Ctrl-click select as extended selection
// does; each change is reported once; a double click reports LBN_DBLCLK.
TEST_F(ControlTest, ListBoxExtendedSelectionByMouse) {
  Open(2003);
  HWND list = Item(1002);
  for (const char* s : {"c:/b.bmp", "C:/A.bmp", "c:/c.bmp", "c:/d.bmp"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char text[64];
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "C:/A.bmp");
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("C:/B.BMP")),
            1);
  int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  auto click = [&](int item, WPARAM keys) {
    SendMessage(list, WM_LBUTTONDOWN, keys, At(5, item * h + 2));
    SendMessage(list, WM_LBUTTONUP, keys, At(5, item * h + 2));
  };
  click(0, 0);
  click(2, kShift);
  click(1, kControl);
  click(1, kControl);
  click(1, kControl);
  SendMessage(list, WM_LBUTTONDBLCLK, 0, At(5, 3 * h + 2));
  const std::vector<Entry> kExtendedClickSeq = {
      Command(1002, LBN_SELCHANGE), Command(1002, LBN_SELCHANGE), Command(1002, LBN_SELCHANGE),
      Command(1002, LBN_SELCHANGE), Command(1002, LBN_SELCHANGE), Command(1002, LBN_DBLCLK)};
  EXPECT_SEQUENCE(From(1002, {LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCANCEL}), kExtendedClickSeq);
  int items[4] = {};
  ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  // Clicking the item that is already the only selection changes nothing and says nothing.
  click(3, 0);
  dialogtest::log.clear();
  click(3, 0);
  EXPECT_TRUE(From(1002, {LBN_SELCHANGE}).empty());
}

TEST_F(ControlTest, ListBoxKeyboardAndEditing) {
  Open(2003);
  HWND list = Item(1002);
  SetFocus(list);
  for (int i = 0; i < 20; ++i) {
    std::string s = "c:/bild" + std::to_string(10 + i) + ".bmp";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(list, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 19, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);  // scrolled to show it
  SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(From(1002, {LBN_SELCHANGE}).size(), 3u);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 19);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 40, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), 3);
  SendMessage(list, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 20);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

// The drop-down list: arrows choose while closed, F4 drops, Enter takes the highlighted entry,
// Esc closes without a change; CB_SETCURSEL says nothing.
TEST_F(ControlTest, ComboBoxKeyboard) {
  Open(2003);
  HWND combo = Item(1024);
  for (const char* s : {"Fillista 2", "Fillista 1", "Fillista 3"})
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char text[32];
  SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Fillista 1");
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  SendMessage(combo, WM_KEYDOWN, VK_F4, 0);
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  SendMessage(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(combo, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  SendMessage(combo, WM_KEYDOWN, VK_F4, 0);
  SendMessage(combo, WM_KEYDOWN, VK_UP, 0);
  SendMessage(combo, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  const std::vector<Entry> kComboKeysSeq = {Command(1024, CBN_SELCHANGE),
                                            Command(1024, CBN_SELCHANGE)};
  EXPECT_SEQUENCE(From(1024, {CBN_SELCHANGE}), kComboKeysSeq);
  std::string shown;
  GetWindowText(combo, shown, 32);
  EXPECT_EQ(shown, "Fillista 3");
}

// Arrows, page areas and the thumb send their codes, each action closed by SB_ENDSCROLL; the
// thumb tracks with SB_THUMBTRACK and lands with SB_THUMBPOSITION; Home and End are top and bottom.
TEST_F(ControlTest, ScrollBarCodes) {
  Open(111);
  HWND bar = Item(1034);
  SetScrollRange(bar, SB_CTL, 2, 300, FALSE);
  SetScrollPos(bar, SB_CTL, 4, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
  RECT r;
  GetClientRect(bar, &r);
  int mid = r.bottom / 2, arrow = r.bottom;
  auto press = [&](int x) {
    SendMessage(bar, WM_LBUTTONDOWN, 0, At(x, mid));
    SendMessage(bar, WM_LBUTTONUP, 0, At(x, mid));
  };
  press(2);
  press(r.right - 2);
  press(r.right - arrow - 3);
  // The thumb sits just after the left arrow at position 4 of 2..300.
  SendMessage(bar, WM_LBUTTONDOWN, 0, At(arrow + 2, mid));
  SendMessage(bar, WM_MOUSEMOVE, 0, At(r.right - arrow - 2, mid));
  SendMessage(bar, WM_LBUTTONUP, 0, At(r.right - arrow - 2, mid));
  SendMessage(bar, WM_KEYDOWN, VK_HOME, 0);
  SendMessage(bar, WM_KEYDOWN, VK_END, 0);
  auto h = [](WORD code, int pos = 0) {
    return Entry{WM_HSCROLL, kSent, MAKEWPARAM(code, pos), 0};
  };
  const std::vector<Entry> kScrollSeq = {
      h(SB_LINELEFT),  h(SB_ENDSCROLL), h(SB_LINERIGHT),       h(SB_ENDSCROLL),
      h(SB_PAGERIGHT), h(SB_ENDSCROLL), h(SB_THUMBTRACK, 300), h(SB_THUMBPOSITION, 300),
      h(SB_ENDSCROLL), h(SB_TOP),       h(SB_ENDSCROLL),       h(SB_BOTTOM),
      h(SB_ENDSCROLL)};
  EXPECT_SEQUENCE(From(1034, {}), kScrollSeq);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);  // the parent moves the thumb, not the bar
}

// An owner-drawn button asks its parent to draw each change with its action and state.
TEST_F(ControlTest, OwnerDrawnButtonStates) {
  Open(2007);
  HWND sound = Item(1030);
  SetFocus(Item(IDOK));  // the sound button is the first tab stop: take the focus from it
  dialogtest::log.clear();
  SendMessage(sound, WM_LBUTTONDOWN, 0, At(3, 3));
  SendMessage(sound, WM_LBUTTONUP, 0, At(3, 3));
  auto d = [](UINT action, UINT state) {
    return Entry{WM_DRAWITEM, kSent, 1030, static_cast<LPARAM>(action | (state << 8))};
  };
  const std::vector<Entry> kOwnerDrawClickSeq = {
      d(ODA_FOCUS, ODS_FOCUS), d(ODA_SELECT, ODS_SELECTED | ODS_FOCUS), d(ODA_SELECT, ODS_FOCUS),
      Command(1030, BN_CLICKED)};
  EXPECT_SEQUENCE(From(1030, {BN_CLICKED}), kOwnerDrawClickSeq);
  dialogtest::log.clear();
  EnableWindow(sound, FALSE);
  UpdateWindow(dialog);
  const std::vector<Entry> kDisabledSeq = {d(ODA_DRAWENTIRE, ODS_DISABLED)};
  std::vector<Entry> got = From(1030, {});
  ASSERT_FALSE(got.empty());
  EXPECT_SEQUENCE(std::vector<Entry>(got.end() - 1, got.end()), kDisabledSeq);
}

TEST_F(ControlTest, CheckBoxClicksToggleAndNotify) {
  Open(2003);
  HWND box = Item(1026);
  SendMessage(box, WM_LBUTTONDOWN, 0, At(2, 2));
  SendMessage(box, WM_LBUTTONUP, 0, At(2, 2));
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
  // Released outside: no click.
  SendMessage(box, WM_LBUTTONDOWN, 0, At(2, 2));
  SendMessage(box, WM_MOUSEMOVE, 0, At(-20, 2));
  SendMessage(box, WM_LBUTTONUP, 0, At(-20, 2));
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
  SendMessage(box, WM_KEYDOWN, VK_SPACE, 0);
  SendMessage(box, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 0);
  const std::vector<Entry> kCheckSeq = {Command(1026, BN_CLICKED), Command(1026, BN_CLICKED)};
  EXPECT_SEQUENCE(From(1026, {BN_CLICKED}), kCheckSeq);
}

struct EditCase {
  const char* name;
  uintptr_t templateId;
  int id;
  int limit;
  std::vector<UINT> keys;  // characters as WM_CHAR; VK_ codes above 0x10000 as WM_KEYDOWN
  const char* text;
};

class EditKeys : public ControlTest, public ::testing::WithParamInterface<EditCase> {};

constexpr UINT K(UINT vk) {
  return 0x10000 | vk;
}

TEST_P(EditKeys, LeaveTheText) {
  const EditCase& c = GetParam();
  Open(c.templateId);
  HWND edit = Item(c.id);
  SetFocus(edit);
  if (c.limit) SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
  for (UINT k : c.keys) {
    if (k & 0x10000)
      SendMessage(edit, WM_KEYDOWN, k & 0xFFFF, 0);
    else
      SendMessage(edit, WM_CHAR, k, 1);
  }
  std::string text;
  GetWindowText(edit, text, 64);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditKeys,
    ::testing::Values(
        EditCase{"Typing", 2003, 1025, 0, {'1', '2'}, "12"},
        EditCase{"SwedishLetters", 2008, 1017, 0, {0xE5, 0xE4, 0xF6, 0xC5}, "åäöÅ"},
        EditCase{"LimitRefusesTheTwentyFirst", 2000, 104, 20, std::vector<UINT>(21, 'x'),
                 "xxxxxxxxxxxxxxxxxxxx"},
        EditCase{"PasswordKeepsTheRealText", 2001, 107, 20, {'h', 'e', 'j'}, "hej"},
        EditCase{"HomeThenInsert", 2003, 1025, 0, {'2', K(VK_HOME), '1'}, "12"},
        EditCase{"BackspaceAndDelete",
                 2008,
                 1017,
                 0,
                 {'a', 'b', 'c', K(VK_BACK), K(VK_HOME), K(VK_DELETE)},
                 "b"},
        EditCase{
            "LeftRightEnd", 2008, 1017, 0, {'a', 'c', K(VK_LEFT), 'b', K(VK_END), 'd'}, "abcd"},
        EditCase{"LowerCaseStyle", 102, 1152, 0, {'A', 0xD6, 'b'}, "aöb"}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

TEST_F(ControlTest, EditSelectionClipboardAndNotifications) {
  Open(2008);
  HWND edit = Item(1017);
  SetWindowText(edit, "*.bmp;*.dib");
  SendMessage(edit, EM_SETSEL, 0, 5);
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 5));
  SendMessage(edit, WM_COPY, 0, 0);
  SendMessage(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 11));
  SendMessage(edit, WM_PASTE, 0, 0);
  std::string text;
  GetWindowText(edit, text, 64);
  EXPECT_EQ(text, "*.bmp");
  EXPECT_EQ(GetWindowTextLength(edit), 5);
  // Setting the text reports it as typing does: EN_UPDATE, then EN_CHANGE.
  const std::vector<Entry> kSetAndPasteSeq = {Command(1017, EN_UPDATE), Command(1017, EN_CHANGE),
                                              Command(1017, EN_UPDATE), Command(1017, EN_CHANGE)};
  EXPECT_SEQUENCE(From(1017, {EN_UPDATE, EN_CHANGE}), kSetAndPasteSeq);
  // A password is never copied out of its field.
  HWND password = CreateWindow("EDIT", "hemligt", WS_CHILD | ES_PASSWORD, 0, 0, 80, 20, dialog,
                               HMENU(77), HINSTANCE(), nullptr);
  SendMessage(password, EM_SETSEL, 0, -1);
  SendMessage(password, WM_COPY, 0, 0);
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, WM_PASTE, 0, 0);
  GetWindowText(edit, text, 64);
  EXPECT_EQ(text, "*.bmp");
}

// A password field takes only what its ANSI bytes can hold: otherwise "пароль" and "??????"
// would be one password.
TEST_F(ControlTest, APasswordFieldRefusesCharactersTheCodePageLacks) {
  Open(2008);
  HWND password = CreateWindow("EDIT", "", WS_CHILD | ES_PASSWORD | ES_AUTOHSCROLL, 0, 0, 80, 20,
                               dialog, HMENU(77), HINSTANCE(), nullptr);
  for (WPARAM c :
       {WPARAM('a'), WPARAM(0x43F), WPARAM(0xE9), WPARAM(0x20AC), WPARAM('?'), WPARAM(0x1F600)})
    SendMessage(password, WM_CHAR, c, 0);
  std::string text;
  GetWindowText(password, text, 64);
  EXPECT_EQ(text, "a\u00e9\u20ac?");  // a, é, € and ? are in the code page
  HWND edit = Item(1017);
  SetWindowText(edit, "b\u043f");  // b, п
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, WM_COPY, 0, 0);
  SendMessage(password, WM_PASTE, 0, 0);
  GetWindowText(password, text, 64);
  EXPECT_EQ(text, "a\u00e9\u20ac?");
  // Other fields take any character.
  SendMessage(edit, WM_CHAR, 0x43F, 0);
  GetWindowText(edit, text, 64);
  EXPECT_EQ(text, "\u043f");
}

// Focus moves by the keyboard interface tell the controls in order: the one left, the one entered.
TEST_F(ControlTest, FocusMovesBetweenEdits) {
  Open(2008);
  SetFocus(Item(1014));
  dialogtest::log.clear();
  SendMessage(dialog, WM_NEXTDLGCTL, 0, FALSE);
  std::vector<Entry> got;
  for (const Entry& e : dialogtest::log)
    if (HIWORD(e.wParam) == EN_SETFOCUS || HIWORD(e.wParam) == EN_KILLFOCUS) got.push_back(e);
  const std::vector<Entry> kTabSeq = {Command(1014, EN_KILLFOCUS), Command(1015, EN_SETFOCUS)};
  EXPECT_SEQUENCE(got, kTabSeq);
}
