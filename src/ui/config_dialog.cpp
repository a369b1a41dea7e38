// The configuration dialog: its opening, its buttons and check boxes, OK and Cancel. The options
// live in SaverSettings and the lists in the list boxes while it is open; only OK writes them.
#include "ui/config_dialog.h"

#include <cstdio>

#include "host/password.h"
#include "host/startup.h"
#include "settings/settings.h"
#include "ui/about.h"
#include "ui/config_internal.h"

using namespace win;

// --- module state ---
uint16_t currentList = 1;

namespace {

constexpr UINT kListNameFormat = 1049;  // "Fillista %d"
constexpr UINT kFadeCountMessage = 1038;
constexpr UINT kNotSavedMessage = 1055;
constexpr UINT kTitleString = 1040;  // "Bildsvep"
constexpr int kTextBuffer = 256;
constexpr uint16_t kFewestFadeSteps = 2;
constexpr uint16_t kMostFadeSteps = 32;
// Kept with the code rather than the string table.
constexpr char kNoHelpText[] = "Ingen hjälp tillgänglig.";

// Any nonzero flag shows as checked, so a hand-edited 5 appears as on and CheckState gives 1 for
// it at OK.
UINT Checked(uint16_t flag) {
  return flag ? BST_CHECKED : BST_UNCHECKED;
}

uint16_t CheckState(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) ? 1 : 0;
}

void EnableItem(HWND dialog, int id, bool enable) {
  EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// WM_NEXTDLGCTL, unlike SetFocus, also moves the default-button frame; TRUE says that wParam is a
// window handle.
void FocusOk(HWND dialog) {
  SendMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(GetDlgItem(dialog, IDOK).value), TRUE);
}

std::string Title() {
  std::string title;
  LoadString(programInstance, kTitleString, title, kTextBuffer);
  return title;
}

BOOL OnInitDialog(HWND dialog) {
  // This comes first: it fills settingsFile and pwProtectedKey, which the later reading and OnOk
  // depend on.
  LoadCommonStrings();
  ReadSaverSettings();
  CheckDlgButton(dialog, kPasswordCheck, Checked(saverSettings.pwProtected));
  CheckDlgButton(dialog, kFadeCheck, Checked(saverSettings.fade));
  CheckDlgButton(dialog, kDarkenCheck, Checked(saverSettings.darken));
  CheckDlgButton(dialog, kSoundCheck, Checked(saverSettings.playSounds));
  SetDlgItemInt(dialog, kFadeCountEdit, saverSettings.numFade, FALSE);
  EnableItem(dialog, kFadeCountEdit, saverSettings.fade != 0);
  EnableItem(dialog, kPasswordButton, saverSettings.pwProtected != 0);

  // All three lists are filled, not just the visible one, because OnOk rewrites all three from
  // their boxes: a box left empty would have its stored entries deleted.
  for (uint16_t list = 1; list <= kListCount; ++list) FillPictureList(dialog, list);
  std::string format;
  LoadString(programInstance, kListNameFormat, format, kTextBuffer);
  for (uint16_t list = 1; list <= kListCount; ++list) {
    char name[kTextBuffer];
    snprintf(name, sizeof name, format.c_str(), list);
    // The names go in by list number, so index 0 stands for list 1; CB_SETCURSEL below and the
    // chooser's case in OnCommand count on this.
    SendDlgItemMessage(dialog, kListChooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  PreparePictureInformation(dialog);

  // A value edited by hand outside 1..3 names no list: the first is shown.
  uint16_t active = ReadActiveList();
  // A stored 0 or 7 becomes 1, while 2 stays 2 and selects index 1 in the chooser.
  currentList = active >= 1 && active <= kListCount ? active : 1;
  SendDlgItemMessage(dialog, kListChooser, CB_SETCURSEL, currentList - 1u, 0);
  // The swap starts from list box 1 as the one on view, so nothing needs doing when list 1 is
  // current. SW_SHOWNA shows the other without activating it.
  if (currentList != 1) {
    HWND first = ListBoxOf(dialog, 1);
    ShowWindow(first, SW_HIDE);
    EnableWindow(first, FALSE);
    EnableWindow(CurrentListBox(dialog), TRUE);
    ShowWindow(CurrentListBox(dialog), SW_SHOWNA);
  }
  EnableItem(dialog, kRemoveButton, SendMessage(CurrentListBox(dialog), LB_GETCOUNT, 0, 0) > 0);
  return TRUE;
}

// The fade count from its edit: 2..32, corrected when the user agrees; false to stay open.
bool ValidFadeCount(HWND dialog, uint16_t* count) {
  // An empty or non-numeric edit reads as 0, which is below the range and so leads to the
  // question. On Yes, 0 becomes 2 and 40 becomes 32.
  UINT value = GetDlgItemInt(dialog, kFadeCountEdit, nullptr, FALSE);
  if (value >= kFewestFadeSteps && value <= kMostFadeSteps) {
    *count = static_cast<uint16_t>(value);
    return true;
  }
  if (PictureMessage(dialog, kFadeCountMessage, "", MB_YESNO | MB_ICONHAND | MB_DEFBUTTON1) !=
      IDYES) {
    HWND edit = GetDlgItem(dialog, kFadeCountEdit);
    // The edit is disabled while fading is off, and a disabled window must not get the focus.
    if (IsWindowEnabled(edit)) SetFocus(edit);
    // The range 0 to -1 selects the whole text, so typing replaces the refused number.
    SendMessage(edit, EM_SETSEL, 0, -1);
    return false;
  }
  *count = value < kFewestFadeSteps ? kFewestFadeSteps : kMostFadeSteps;
  return true;
}

void OnOk(HWND dialog) {
  uint16_t fadeCount;
  // The count is checked before the first write, so a refusal leaves the settings file untouched.
  if (!ValidFadeCount(dialog, &fadeCount)) return;
  bool written = true;
  auto write = [&](const std::string& key, uint16_t value) {
    // The &= always evaluates its right side, so one failed write does not keep the later ones
    // from being tried, and the failure is still remembered.
    written &= WriteSettingValue(sectionName, key, value) != FALSE;
  };
  write(pwProtectedKey, CheckState(dialog, kPasswordCheck));
  write(KeyName(kFadeKey), CheckState(dialog, kFadeCheck));
  write(KeyName(kNumFadeKey), fadeCount);
  write(KeyName(kDarkenKey), CheckState(dialog, kDarkenCheck));
  write(KeyName(kPlaySoundsKey), CheckState(dialog, kSoundCheck));
  for (uint16_t list = 1; list <= kListCount; ++list) written &= WritePictureList(dialog, list);
  write(KeyName(kActiveListKey), currentList);
  // Written back now, so that a file that cannot be replaced is known before the dialog goes.
  written &= WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile) != FALSE;
  // Closing as if saved would lose the user's work without a word: say so and stay open.
  if (!written) {
    PictureMessage(dialog, kNotSavedMessage, "", MB_OK | MB_ICONHAND);
    return;
  }
  EndDialog(dialog, 1);
}

void ShowNoHelp(HWND dialog) {
  MessageBox(dialog, kNoHelpText, Title().c_str(), MB_OK);
}

// The procedure instance must live until the modal DialogBox returns. If none could be made no
// dialog opens, but the focus still goes to OK.
void ChangePassword(HWND dialog) {
  DLGPROC proc = MakeProcInstance(DLGCHANGEPASSWORD, programInstance);
  if (proc) {
    DialogBox(programInstance, kChangePasswordDialog, dialog, proc);
    FreeProcInstance(proc);
  }
  FocusOk(dialog);
}

void OnListBoxNotice(HWND dialog, int id, WORD code) {
  // Info and Remove describe the current list alone, so notices from the two other boxes are
  // ignored.
  if (id != kListBoxBase + currentList) return;
  if (code == LBN_SELCHANGE || code == LBN_SELCANCEL) RefreshListButtons(dialog);
  if (code == LBN_DBLCLK) ShowFirstSelectedEntry(dialog);
}

BOOL OnCommand(HWND dialog, int id, WORD code) {
  // The list boxes are 1002 to 1004. They and the chooser are handled before the BN_CLICKED test
  // because their notification codes have meanings of their own.
  if (id > kListBoxBase && id <= kListBoxBase + kListCount) {
    OnListBoxNotice(dialog, id, code);
    return TRUE;
  }
  if (id == kListChooser) {
    if (code == CBN_SELCHANGE) {
      LRESULT chosen = SendDlgItemMessage(dialog, kListChooser, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives a negative value when nothing is selected; index 1 means list 2.
      // SwitchToList itself ignores a choice of the list already shown.
      if (chosen >= 0) SwitchToList(dialog, static_cast<uint16_t>(chosen + 1));
    }
    return TRUE;
  }
  // Enter and Esc arrive as IDOK and IDCANCEL with code 0, which equals BN_CLICKED, so they pass
  // like clicks. Notices from the fade count edit stop here.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case kFadeCheck:
      // The flag in saverSettings is turned over and the box is then set from it. The box must be
      // kept in step, since OnOk reads the boxes and not the flags. The darken and sound boxes
      // have no case here; their state is read only at OK.
      saverSettings.fade = saverSettings.fade ? 0 : 1;
      CheckDlgButton(dialog, kFadeCheck, Checked(saverSettings.fade));
      EnableItem(dialog, kFadeCountEdit, saverSettings.fade != 0);
      return TRUE;
    case kPasswordCheck:
      saverSettings.pwProtected = saverSettings.pwProtected ? 0 : 1;
      CheckDlgButton(dialog, kPasswordCheck, Checked(saverSettings.pwProtected));
      // The password can be changed only while protection is ticked, the same rule that
      // OnInitDialog applies at the opening.
      EnableItem(dialog, kPasswordButton, saverSettings.pwProtected != 0);
      return TRUE;
    case kRemoveButton: RemoveSelectedEntries(dialog); return TRUE;
    case kInfoButton: ShowFirstSelectedEntry(dialog); return TRUE;
    case kAddButton: OnAddPictures(dialog); return TRUE;
    case kSearchButton: OnSearchPictures(dialog); return TRUE;
    case kShowNowButton: OnShowNow(dialog); return TRUE;
    case kPasswordButton: ChangePassword(dialog); return TRUE;
    case kAboutButton:
      ShowAboutBox(dialog);
      FocusOk(dialog);
      return TRUE;
    case kHelpButton: ShowNoHelp(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // helpMessage is known only at run time and so cannot be a case label. The test for zero keeps
  // message 0, WM_NULL, from opening the help box when helpMessage is unset.
  if (helpMessage && message == helpMessage) {
    ShowNoHelp(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    // WM_DESTROY comes after OK and Cancel alike, so what PreparePictureInformation set up is
    // released on either way out.
    case WM_DESTROY: ReleasePictureInformation(); return FALSE;
    default: return FALSE;
  }
}
