// The configuration dialog's picture lists: filled from the settings at the opening, switched,
// thinned by Remove, looked into by Info, and written back at OK.
//
// Entries keep their letter case (this file system tells cases apart, so a lower-cased path
// would name another file or none); the list boxes sort and find them without regard to case.
#include <vector>

#include "host/startup.h"
#include "settings/settings.h"
#include "ui/config_dialog.h"
#include "ui/config_internal.h"

using namespace win;

namespace {

constexpr UINT kRemoveOneMessage = 1036;
constexpr UINT kRemoveAllMessage = 1035;

int EntryCount(HWND listBox) {
  return static_cast<int>(SendMessage(listBox, LB_GETCOUNT, 0, 0));
}

bool Contains(HWND listBox, const std::string& path) {
  return SendMessage(listBox, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(path.c_str())) != LB_ERR;
}

}  // namespace

HWND ListBoxOf(HWND dialog, uint16_t list) {
  return GetDlgItem(dialog, kListBoxBase + list);
}

HWND CurrentListBox(HWND dialog) {
  return ListBoxOf(dialog, currentList);
}

std::string ListEntry(HWND listBox, int index) {
  LRESULT length = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

void RefreshListButtons(HWND dialog) {
  HWND listBox = CurrentListBox(dialog);
  HWND info = GetDlgItem(dialog, kInfoButton), remove = GetDlgItem(dialog, kRemoveButton);
  HWND focus = GetFocus();
  EnableWindow(info, SendMessage(listBox, LB_GETSELCOUNT, 0, 0) == 1);
  EnableWindow(remove, EntryCount(listBox) > 0);
  // A button disabled under the focus would leave the keyboard nowhere in the dialog.
  if (focus && (focus == info || focus == remove) && !IsWindowEnabled(focus))
    SendMessage(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(listBox.value), TRUE);
}

void FillPictureList(HWND dialog, uint16_t list) {
  HWND listBox = ListBoxOf(dialog, list);
  uint16_t count = ReadEntryCount(list);
  std::string path;
  PictureInfo info;
  for (uint16_t entry = 1; entry <= count && entry != 0; ++entry) {
    ReadPictureEntry(list, entry, path);
    if (!PictureFileExists(path) || !ReadPictureHeader(path, &info) || Contains(listBox, path))
      continue;
    SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  }
}

bool WritePictureList(HWND dialog, uint16_t list) {
  HWND listBox = ListBoxOf(dialog, list);
  int n = EntryCount(listBox);
  int stored = ReadEntryCount(list);
  bool written = true;
  for (int i = n + 1; i <= stored; ++i)
    written &= WritePrivateProfileString(sectionName, EntryKey(list, static_cast<uint16_t>(i)),
                                         nullptr, settingsFile) != FALSE;
  if (n > 0)
    written &= WriteSettingValue(sectionName, CountKey(list), static_cast<uint16_t>(n)) != FALSE;
  else
    written &=
        WritePrivateProfileString(sectionName, CountKey(list), nullptr, settingsFile) != FALSE;
  for (int i = 1; i <= n; ++i)
    written &= WritePrivateProfileString(sectionName, EntryKey(list, static_cast<uint16_t>(i)),
                                         ListEntry(listBox, i - 1).c_str(), settingsFile) != FALSE;
  return written;
}

void SwitchToList(HWND dialog, uint16_t list) {
  if (list < 1 || list > kListCount || list == currentList) return;
  HWND old = CurrentListBox(dialog);
  ShowWindow(old, SW_HIDE);
  EnableWindow(old, FALSE);
  currentList = list;
  HWND chosen = CurrentListBox(dialog);
  EnableWindow(chosen, TRUE);
  SendMessage(chosen, LB_SETSEL, FALSE, -1);
  RefreshListButtons(dialog);
  ShowWindow(chosen, SW_SHOWNA);
}

void RemoveSelectedEntries(HWND dialog) {
  HWND listBox = CurrentListBox(dialog);
  if (SendMessage(listBox, LB_GETSELCOUNT, 0, 0) > 0) {
    // The count is read anew at each step: a Yes moves the next entry into this place.
    for (int i = 0; i < EntryCount(listBox);) {
      if (SendMessage(listBox, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) {
        ++i;
        continue;
      }
      int answer = PictureMessage(dialog, kRemoveOneMessage, ListEntry(listBox, i),
                                  MB_YESNOCANCEL | MB_ICONHAND | MB_DEFBUTTON2);
      if (answer == IDYES)
        SendMessage(listBox, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
      else if (answer == IDNO)
        ++i;
      else
        break;  // Cancel, or no box could be shown: the rest stays
    }
  } else if (PictureMessage(dialog, kRemoveAllMessage, "",
                            MB_YESNO | MB_ICONHAND | MB_DEFBUTTON2) == IDYES) {
    SendMessage(listBox, LB_RESETCONTENT, 0, 0);
  }
  RefreshListButtons(dialog);
}

void ShowFirstSelectedEntry(HWND dialog) {
  HWND listBox = CurrentListBox(dialog);
  int first = -1;
  if (SendMessage(listBox, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) != 1) return;
  std::string path = ListEntry(listBox, first);
  if (!PictureFileExists(path)) {
    SetFocus(listBox);
    return;
  }
  PictureInfo info;
  if (!ReadPictureHeader(path, &info)) {
    SendMessage(listBox, LB_DELETESTRING, static_cast<WPARAM>(first), 0);
    RefreshListButtons(dialog);
    return;
  }
  ShowPictureInformation(dialog, &info);
}
