// Adding one file to the current list, with its checks in order, and the boxes that tell why a
// file is refused.
#include <cstdio>
#include <vector>

#include "host/startup.h"
#include "platform/kernel/kernel.h"
#include "ui/config_dialog.h"
#include "ui/config_internal.h"

using namespace win;

namespace {

constexpr UINT kTitleString = 1040;  // "Bildsvep"
constexpr UINT kNotAPictureMessage = 1039;
constexpr UINT kNotOnAFixedDiskMessage = 1043;
constexpr UINT kAlreadyListedMessage = 1048;
constexpr int kMessageBuffer = 256;
constexpr int kTitleBuffer = 40;
// The settings keep at most 255 characters of an entry: a longer path would come back cut
// short and be dropped at the next opening.
constexpr int kLongestEntry = 255;

}  // namespace

int PictureMessage(HWND dialog, UINT id, const std::string& path, UINT type) {
  std::string format, title;
  LoadString(programInstance, id, format, kMessageBuffer);
  LoadString(programInstance, kTitleString, title, kTitleBuffer);
  std::vector<char> text(format.size() + path.size() + 1);
  snprintf(text.data(), text.size(), format.c_str(), path.c_str());
  return MessageBox(dialog, text.data(), title.c_str(), type);
}

void AddPictureFile(HWND dialog, const std::string& path) {
  if (!PictureFileExists(path) || Utf8Length(path) > kLongestEntry) return;
  PictureInfo info;
  if (!ReadPictureHeader(path, &info)) {
    PictureMessage(dialog, kNotAPictureMessage, path, MB_OK | MB_ICONHAND);
    return;
  }
  // A list entry must still be there when the saver runs; network and unknown kinds count.
  if (GetDriveType(path.c_str()) == DRIVE_REMOVABLE) {
    PictureMessage(dialog, kNotOnAFixedDiskMessage, path, MB_OK | MB_ICONHAND);
    return;
  }
  HWND listBox = CurrentListBox(dialog);
  if (SendMessage(listBox, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(path.c_str())) != LB_ERR) {
    PictureMessage(dialog, kAlreadyListedMessage, path, MB_OK | MB_ICONHAND);
    return;
  }
  LRESULT at = SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  if (at >= 0) SendMessage(listBox, LB_SETSEL, TRUE, at);
}
