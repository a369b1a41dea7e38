// The add-pictures dialog and its hook.
#include "ui/add_pictures.h"

#include "bitmap/header_reader.h"
#include "host/startup.h"
#include "ui/picture_info.h"

using namespace win;

namespace {

constexpr uintptr_t kOpenTemplate = 102;
constexpr uintptr_t kInformationTemplate = 2007;
constexpr int kNameEdit = 1152;
constexpr int kInfoButton = 100;
constexpr UINT kTitleString = 1032;  // the table has none: the dialog keeps its own caption
constexpr UINT kFilterString = 1033;
constexpr UINT kExtensionString = 1034;
constexpr UINT kNotAPictureMessage = 1037;
constexpr UINT kBoxTitle = 1040;
constexpr DWORD kResultChars = 256;
constexpr int kNameChars = 256;  // the edit's text is read up to 255 characters

// Both the hook and ShowInfo read the name through this, so the button's state and the check after
// the click judge the same text.
std::string NameText(HWND dialog) {
  std::string text;
  GetDlgItemText(dialog, kNameEdit, text, kNameChars);
  return text;
}

// The file is looked for again here because it may have gone since the last edit enabled the
// button; the focus then returns to the name.
void ShowInfo(HWND dialog) {
  std::string text = NameText(dialog);
  if (!PictureFileExists(text)) {
    SetFocus(GetDlgItem(dialog, kNameEdit));
    return;
  }
  PictureInfo info;
  if (ReadPictureHeader(text, &info)) {
    ShowPictureInfo(dialog, kInformationTemplate, &info);
    return;
  }
  std::string format, title;
  LoadString(programInstance, kNotAPictureMessage, format, 256);
  LoadString(programInstance, kBoxTitle, title, 40);
  size_t at = format.find("%s");
  // The path replaces the %s directly instead of going through a formatter, so a percent sign in a
  // file name stays plain text.
  if (at != std::string::npos) format.replace(at, 2, text);
  MessageBox(dialog, format.c_str(), title.c_str(), MB_OK | MB_ICONHAND);
}

// The filter pairs of string 1033: its last character separates them.
std::string FilterList() {
  // With the string "A|*.bmp|" the last character '|' is the separator and the result is "A", NUL,
  // "*.bmp", NUL. The empty string returns early because back() needs a character.
  std::string filter;
  LoadString(programInstance, kFilterString, filter, 256);
  if (filter.empty()) return filter;
  char separator = filter.back();
  for (char& c : filter)
    if (c == separator) c = '\0';
  return filter;
}

}  // namespace

BOOL FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  // EN_UPDATE comes with each change of the text, so the button follows the typing.
  if (id == kNameEdit && code == EN_UPDATE)
    EnableWindow(GetDlgItem(dialog, kInfoButton), PictureFileExists(NameText(dialog)));
  else if (id == kInfoButton && code == BN_CLICKED)
    ShowInfo(dialog);
  return FALSE;
}

// The list is emptied first, so a cancelled dialog or a failed hook leaves no paths from an
// earlier call.
bool ChoosePictureFiles(HWND owner, std::vector<std::string>* paths) {
  paths->clear();
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = programInstance;
  LoadString(programInstance, kTitleString, ofn.lpstrTitle, 64);
  ofn.lpstrFilter = FilterList();
  ofn.nFilterIndex = 1;
  ofn.nMaxFile = kResultChars;
  ofn.nMaxFileTitle = kResultChars;
  LoadString(programInstance, kExtensionString, ofn.lpstrDefExt, 16);
  // OFN_ALLOWMULTISELECT is why the result may be a directory with names, which SplitChosenFiles
  // takes apart. The template and hook fields count only with their two enabling flags.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK |
              OFN_HIDEREADONLY;
  ofn.lpTemplateName = kOpenTemplate;
  DLGPROC hook = MakeProcInstance(FILEOPENHOOKPROC, programInstance);
  if (!hook) return false;
  ofn.lpfnHook = hook;
  BOOL chosen = GetOpenFileName(&ofn);
  // The dialog is modal, so the hook is no longer called once GetOpenFileName has returned.
  FreeProcInstance(hook);
  if (!chosen) return false;
  *paths = SplitChosenFiles(ofn.lpstrFile);
  return true;
}

// "/pics", NUL, "a.bmp", NUL, "b.bmp" gives "/pics/a.bmp" and "/pics/b.bmp". Without a NUL the
// whole text is one path.
std::vector<std::string> SplitChosenFiles(const std::string& result) {
  size_t first = result.find('\0');
  if (first == std::string::npos)
    return result.empty() ? std::vector<std::string>{} : std::vector<std::string>{result};
  std::string directory = result.substr(0, first);
  if (directory.empty() || directory.back() != '/') directory += '/';
  std::vector<std::string> paths;
  size_t at = first + 1;
  while (at <= result.size()) {
    size_t end = result.find('\0', at);
    if (end == std::string::npos) end = result.size();
    // Empty pieces are skipped, so a NUL at the end adds no bare directory.
    if (end > at) paths.push_back(directory + result.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}
