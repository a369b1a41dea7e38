// The search criteria dialog. It opens with its defaults every time and fills the caller's
// record only when the search is to start.
#include "ui/search_criteria.h"

using namespace win;

namespace {

// --- module state: the open dialog ---
SearchCriteria* criteria = nullptr;
// Filled by OnInit and read by OnStart. Its order must stay as it is while the dialog is open, or
// the stored indices would name other roots.
std::vector<DriveRoot> offeredRoots;  // list box items carry their index here

constexpr UINT kFormatChoices = 1033;
constexpr UINT kNoRootChosen = 1047;
constexpr UINT kMessageTitle = 1040;

HINSTANCE InstanceOf(HWND dialog) {
  return HandleFromParam<HINSTANCE>(GetWindowWord(dialog, GWW_HINSTANCE));
}

// The format choices: pairs of description and patterns, separated by the string's last
// character.
std::vector<std::string> FormatParts(HWND dialog) {
  // With "|" as the last character, "A|*.a|B|*.b|" gives the parts A, *.a, B, *.b. The closing
  // separator ends the last part, so the loop leaves no tail behind.
  std::string text;
  LoadString(InstanceOf(dialog), kFormatChoices, text, 256);
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  const char separator = text.back();
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

BOOL OnInit(HWND dialog, SearchCriteria* record) {
  criteria = record;
  offeredRoots = GetSearchableRoots();
  for (size_t k = 0; k < offeredRoots.size(); ++k) {
    std::string text = DriveRootText(offeredRoots[k]);
    // The box returns the position it gave the item, which need not be k in a sorted list, so k is
    // stored as item data at that position.
    LRESULT at = SendDlgItemMessage(dialog, kCriteriaRootList, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0)
      SendDlgItemMessage(dialog, kCriteriaRootList, LB_SETITEMDATA, static_cast<WPARAM>(at),
                         static_cast<LPARAM>(k));
  }
  std::vector<std::string> parts = FormatParts(dialog);
  // The bound k + 1 leaves out a last description that has no patterns after it.
  for (size_t k = 0; k + 1 < parts.size(); k += 2)
    SendDlgItemMessage(dialog, kCriteriaFormats, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(parts[k].c_str()));
  SendDlgItemMessage(dialog, kCriteriaFormats, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the first choice's patterns are put in the field here.
  if (parts.size() >= 2) SetDlgItemText(dialog, kCriteriaPattern, parts[1].c_str());
  return TRUE;
}

// The combo box position serves as the pair number: choice 1 takes its patterns from part 3 (2 * 1
// + 1). With nothing chosen the position is negative and the pattern field keeps its text.
void OnFormatChosen(HWND dialog) {
  LRESULT chosen = SendDlgItemMessage(dialog, kCriteriaFormats, CB_GETCURSEL, 0, 0);
  std::vector<std::string> parts = FormatParts(dialog);
  if (chosen < 0 || static_cast<size_t>(2 * chosen + 1) >= parts.size()) return;
  SetDlgItemText(dialog, kCriteriaPattern, parts[static_cast<size_t>(2 * chosen + 1)].c_str());
}

// An empty or non-numeric field gives 0, which the search takes as no limit.
uint16_t ReadSize(HWND dialog, int id) {
  BOOL translated = FALSE;
  UINT value = GetDlgItemInt(dialog, id, &translated, FALSE);
  return translated ? static_cast<uint16_t>(value) : 0;
}

// Writes straight into the caller's record, even when no root turns out to be chosen; the record
// counts only once the dialog ends with 1.
void OnStart(HWND dialog) {
  GetDlgItemText(dialog, kCriteriaPattern, criteria->pattern, 260);
  criteria->noBlackWhite = IsDlgButtonChecked(dialog, kCriteriaNoBlackWhite) ? 1 : 0;
  criteria->addAutomatically = IsDlgButtonChecked(dialog, kCriteriaAutomatic) ? 1 : 0;
  criteria->includeHidden = IsDlgButtonChecked(dialog, kCriteriaHidden) ? 1 : 0;
  criteria->minWidth = ReadSize(dialog, kCriteriaMinWidth);
  criteria->minHeight = ReadSize(dialog, kCriteriaMinHeight);
  // OnStart can run again after the message about missing roots, so each run collects them afresh.
  criteria->roots.clear();
  const LRESULT count = SendDlgItemMessage(dialog, kCriteriaRootList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and a negative
    // one on error; the last two are passed over.
    if (SendDlgItemMessage(dialog, kCriteriaRootList, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
      continue;
    LRESULT k =
        SendDlgItemMessage(dialog, kCriteriaRootList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (k >= 0 && static_cast<size_t>(k) < offeredRoots.size())
      criteria->roots.push_back(offeredRoots[static_cast<size_t>(k)]);
  }
  // The dialog stays open here, with the focus on the list where a root must be chosen.
  if (criteria->roots.empty()) {
    std::string message, title;
    LoadString(InstanceOf(dialog), kNoRootChosen, message, 256);
    LoadString(InstanceOf(dialog), kMessageTitle, title, 64);
    MessageBox(dialog, message.c_str(), title.c_str(), MB_OK | MB_ICONHAND);
    SetFocus(GetDlgItem(dialog, kCriteriaRootList));
    return;
  }
  EndDialog(dialog, 1);
}

BOOL OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnStart(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case kCriteriaFormats:
      if (code == CBN_SELCHANGE) OnFormatChosen(dialog);
      return TRUE;
    case kCriteriaRootList:
      // A double click on a root starts the search just as OK does, with the same check for chosen
      // roots.
      if (code == LBN_DBLCLK) OnStart(dialog);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL SearchCriteriaProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, reinterpret_cast<SearchCriteria*>(lParam));
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
      offeredRoots.clear();
      // Only the pointer is dropped; the record belongs to the caller, who reads it after the
      // dialog has gone.
      criteria = nullptr;
      return FALSE;
    default: return FALSE;
  }
}
