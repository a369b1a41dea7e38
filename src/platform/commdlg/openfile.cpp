// The open-file dialog: a template of the program's with the standard control ids, which this
// procedure fills and drives, and the program's hook in front of it.
//
//   1152 file-name edit     1120 files of the current directory that match the filter
//   1088 current directory  1121 the parent and the subdirectories
//   1136 filter list        1137 the searchable roots and the home directory
//   1    confirm            2    cancel     1038 help (hidden)    1040 read-only (hidden)
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/filenames.h"
#include "platform/kernel/kernel.h"
#include "platform/user/dialog.h"
#include "platform/user/draw3d.h"
#include "platform/user/user.h"

namespace win {
namespace {

using namespace commdlg;

constexpr int kNameEdit = 1152, kFileList = 1120, kDirectoryText = 1088, kDirectoryList = 1121,
              kFilterCombo = 1136, kRootCombo = 1137, kHelp = 1038, kReadOnly = 1040;

// The platform's own messages.
constexpr const char kMissingFile[] = "%s\nFilen finns inte.\nKontrollera att filnamnet är rätt.";
constexpr const char kTooManyNames[] =
    "Namnen på de valda filerna får inte plats.\nVälj färre filer och försök igen.";
constexpr const char kPathTooLong[] = "%s\nSökvägen är för lång.";
constexpr const char kNoDirectory[] = "%s\nKatalogen går inte att öppna.";
constexpr const char kHomeLabel[] = "hemkatalog";

// --- state of the one open-file dialog (modal) ---
struct OpenState {
  // Null while no dialog is running; OpenFileProc leaves messages alone until OnInit has set it.
  OPENFILENAME* ofn = nullptr;
  std::vector<FilterPair> filters;
  std::string patterns;      // the pattern list in use
  std::string typedPattern;  // a pattern typed into the edit, until a filter is chosen
  std::string directory;     // the current directory
  // Mount points by the number kept as item data in the root combo, so the order of the combo's
  // entries doesn't matter.
  std::vector<std::string> rootPaths;
};
OpenState state;
DWORD lastError = 0;

// Replaces the first "%s" only, as plain text, so a percent sign in a file name has no effect. A
// message without "%s" comes back unchanged.
std::string Format(const char* message, const std::string& value) {
  std::string text = message;
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

void Tell(HWND dialog, const std::string& text) {
  std::string caption;
  GetWindowText(dialog, caption, 256);
  MessageBox(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::string CurrentDirectory() {
  // With a null buffer getcwd allocates the string itself, hence the free. On failure it gives
  // null, which free accepts, and "/" stands in.
  char* cwd = getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : "/";
  free(cwd);
  return dir;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // A HOME that is unset or not absolute counts as no home directory.
  return home && *home == '/' ? std::string(home) : std::string();
}

// stat follows symbolic links, so a link to a directory counts as one. A path that can't be
// examined gives false, here and in IsFile.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name of the edit as a path: "~" is the home directory, a relative name is in the current one.
std::string Resolve(const std::string& name) {
  // With the home "/home/u", "~/a.bmp" becomes "/home/u/a.bmp". "~other" is an ordinary name, and
  // so is "~" itself when there is no home directory.
  if (name == "~" || name.rfind("~/", 0) == 0) {
    std::string home = HomeDirectory();
    if (!home.empty()) return home + name.substr(1);
  }
  if (!name.empty() && name[0] == '/') return name;
  return JoinPath(state.directory, name);
}

// The path without "." and ".." steps and without doubled slashes.
std::string Normal(const std::string& path) {
  // "/a/./b//../c" becomes "/a/c", and ".." at the root stays at the root. This works on the text
  // alone: after a symbolic link, ".." drops the link's name and doesn't go to the parent of its
  // target. The result starts with a slash and has none at the end, except for "/" itself.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// --- filling the controls ---

void ShowDirectoryText(HWND dialog) {
  // A long path loses its beginning, so that the directory's own name stays readable.
  HWND text = GetDlgItem(dialog, kDirectoryText);
  RECT r;
  GetClientRect(text, &r);
  HDC dc = GetDC(text);
  // The width is only right when measured in the dialog's font, so that font goes into the DC
  // first. The old one is put back before the DC is released.
  HGDIOBJ old = SelectObject(
      dc, HandleFromParam<HFONT>(static_cast<uintptr_t>(SendMessage(dialog, WM_GETFONT, 0, 0))));
  std::u32string all = user::Decode(state.directory);
  std::string shown = state.directory;
  // The first pass tries the whole path; each later one drops one more character from the front
  // and puts "..." there. The first text that fits is the longest such tail. If nothing fits, the
  // last character remains. Cutting the decoded text keeps a multi-byte character from being
  // split.
  for (size_t cut = 0; cut < all.size(); ++cut) {
    shown = cut ? "..." + user::Encode(all.substr(cut)) : state.directory;
    SIZE size;
    GetTextExtentPoint(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    if (size.cx <= r.right) break;
  }
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  SetWindowText(text, shown.c_str());
}

void FillLists(HWND dialog) {
  HWND files = GetDlgItem(dialog, kFileList), dirs = GetDlgItem(dialog, kDirectoryList);
  SendMessage(files, LB_RESETCONTENT, 0, 0);
  SendMessage(dirs, LB_RESETCONTENT, 0, 0);
  // Reads the process's current directory, so the chdir into state.directory must come before this
  // call. The bare names given to stat depend on it too.
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
      struct stat st;
      // A dangling link or an entry that has just vanished is left out. Entries that are neither
      // directories nor regular files appear in neither list.
      if (stat(name.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        SendMessage(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      else if (S_ISREG(st.st_mode) && MatchesPatterns(name, state.patterns))
        SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    closedir(d);
  }
  // Inserted at position 0 after the others were added, so that the parent stays on top. The root
  // directory has no such entry.
  if (state.directory != "/") SendMessage(dirs, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(".."));
}

bool Holds(const std::string& dir, const std::string& path) {
  if (dir == "/") return true;
  // The character after the prefix must be a slash: "/home" holds "/home/u" but not "/home2". The
  // root is handled above because its own slash is already the prefix's last character.
  return path.rfind(dir, 0) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

// Picks the root with the longest path that holds the current directory: in "/home/u", "/home"
// wins over "/". It reads state.directory and state.rootPaths, so both must be filled before the
// call.
void SelectRoot(HWND dialog) {
  HWND roots = GetDlgItem(dialog, kRootCombo);
  int best = -1;
  size_t bestLength = 0;
  int n = static_cast<int>(SendMessage(roots, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    size_t k = static_cast<size_t>(SendMessage(roots, CB_GETITEMDATA, i, 0));
    if (k >= state.rootPaths.size()) continue;
    const std::string& p = state.rootPaths[k];
    if (Holds(p, state.directory) && (best < 0 || p.size() > bestLength)) {
      best = i;
      bestLength = p.size();
    }
  }
  // When no root holds the directory, best is still -1 and the combo's selection is cleared.
  SendMessage(roots, CB_SETCURSEL, static_cast<WPARAM>(best), 0);
}

void FillRoots(HWND dialog) {
  HWND roots = GetDlgItem(dialog, kRootCombo);
  std::vector<DriveRoot> all = GetSearchableRoots();
  std::string home = HomeDirectory();
  // The home directory gets an entry of its own unless it is already a mount point in the list,
  // which would show it twice.
  if (!home.empty() && std::none_of(all.begin(), all.end(),
                                    [&](const DriveRoot& r) { return r.mountPoint == home; }))
    all.push_back(DriveRoot{home, kHomeLabel});
  for (const DriveRoot& root : all) {
    std::string text = DriveRootText(root);
    LRESULT at = SendMessage(roots, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A root that the combo did not take is not stored either.
    if (at < 0) continue;
    // The size before push_back is the index the new path is about to get. SelectRoot and
    // OnRootChosen look the path up by this number.
    SendMessage(roots, CB_SETITEMDATA, static_cast<WPARAM>(at),
                static_cast<LPARAM>(state.rootPaths.size()));
    state.rootPaths.push_back(root.mountPoint);
  }
}

void SetName(HWND dialog, const std::string& text) {
  SetDlgItemText(dialog, kNameEdit, text.c_str());
}

// Moves the dialog (and the process) into `path`; false, having said so, when it cannot.
bool ChangeDirectory(HWND dialog, const std::string& path) {
  // A failed chdir returns before the state or the lists are touched, so the dialog goes on
  // showing the old directory.
  if (chdir(path.c_str()) != 0) {
    Tell(dialog, Format(kNoDirectory, path));
    return false;
  }
  // Read back from the system, since the real path may differ from the one asked for, for instance
  // through a link. The calls below use the new value and need it set first.
  state.directory = CurrentDirectory();
  ShowDirectoryText(dialog);
  FillLists(dialog);
  SelectRoot(dialog);
  // Shows the typed pattern again, or empties the edit when there is none, so that no name from
  // the old directory is left in it.
  SetName(dialog, state.typedPattern);
  return true;
}

// --- the user's choices ---

void OnFileSelection(HWND dialog) {
  HWND files = GetDlgItem(dialog, kFileList);
  int n = static_cast<int>(SendMessage(files, LB_GETSELCOUNT, 0, 0));
  // With nothing selected the edit keeps its text.
  if (n <= 0) return;
  std::vector<int> items(static_cast<size_t>(n));
  // The answer is the number of indexes written, and only that many are read below.
  n = static_cast<int>(SendMessage(files, LB_GETSELITEMS, static_cast<WPARAM>(n),
                                   reinterpret_cast<LPARAM>(items.data())));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    LRESULT length = SendMessage(files, LB_GETTEXTLEN, static_cast<WPARAM>(items[i]), 0);
    if (length < 0) continue;
    // One character more than the name, for the NUL that LB_GETTEXT writes; the resize drops it
    // again.
    std::string name(static_cast<size_t>(length) + 1, '\0');
    SendMessage(files, LB_GETTEXT, static_cast<WPARAM>(items[i]),
                reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<size_t>(length));
    names.push_back(name);
  }
  SetName(dialog, JoinNames(names));
}

void OpenChosenDirectory(HWND dialog) {
  HWND dirs = GetDlgItem(dialog, kDirectoryList);
  LRESULT i = SendMessage(dirs, LB_GETCURSEL, 0, 0);
  if (i < 0) return;
  LRESULT length = SendMessage(dirs, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (length < 0) return;
  std::string name(static_cast<size_t>(length) + 1, '\0');
  SendMessage(dirs, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name.data()));
  name.resize(static_cast<size_t>(length));
  // The entry ".." needs no case of its own: from "/home/u" the joined path is "/home/u/..", which
  // Normal turns into "/home".
  ChangeDirectory(dialog, Normal(JoinPath(state.directory, name)));
}

void OnFilterChosen(HWND dialog) {
  LRESULT i = SendDlgItemMessage(dialog, kFilterCombo, CB_GETCURSEL, 0, 0);
  // The combo's position serves as the index into state.filters, so the combo must keep the order
  // in which OnInit added the entries.
  if (i < 0 || static_cast<size_t>(i) >= state.filters.size()) return;
  state.patterns = state.filters[static_cast<size_t>(i)].pattern;
  // A chosen filter replaces a typed pattern, so the pattern leaves the edit as well. A file name
  // in the edit stays when no pattern was in use.
  if (!state.typedPattern.empty()) {
    state.typedPattern.clear();
    SetName(dialog, "");
  }
  FillLists(dialog);
}

void OnRootChosen(HWND dialog) {
  LRESULT i = SendDlgItemMessage(dialog, kRootCombo, CB_GETCURSEL, 0, 0);
  if (i < 0) return;
  size_t k = static_cast<size_t>(SendDlgItemMessage(dialog, kRootCombo, CB_GETITEMDATA, i, 0));
  // The combo already shows the new choice. If the directory can't be entered, the selection goes
  // back to the root of the directory still in use.
  if (k < state.rootPaths.size() && !ChangeDirectory(dialog, state.rootPaths[k]))
    SelectRoot(dialog);
}

// A pattern typed into the edit becomes the filter; a directory before it is opened first.
void UsePattern(HWND dialog, const std::string& text) {
  size_t slash = text.rfind('/');
  std::string pattern = slash == std::string::npos ? text : text.substr(slash + 1);
  // Set before the directory changes, because ChangeDirectory fills the file list with
  // state.patterns and writes state.typedPattern into the edit.
  state.typedPattern = pattern;
  state.patterns = pattern;
  if (slash != std::string::npos) {
    std::string dir = Normal(Resolve(text.substr(0, slash + 1)));
    if (!ChangeDirectory(dialog, dir)) return;
  } else {
    FillLists(dialog);
  }
  SetName(dialog, pattern);
}

void Refuse(HWND dialog, const char* message, const std::string& value) {
  Tell(dialog, Format(message, value));
  HWND edit = GetDlgItem(dialog, kNameEdit);
  SetFocus(edit);
  // Selects the whole text, so that the next typing replaces the refused name.
  SendMessage(edit, EM_SETSEL, 0, -1);
}

// The file a name stands for: with the default extension when it was typed without one and
// such a file exists, else as typed. Empty when no such file exists.
std::string FindFile(const std::string& name) {
  // With the default extension "bmp", "map" gives map.bmp if that file exists, even when a file
  // map exists too; next comes map itself. Without OFN_FILEMUSTEXIST a missing file is accepted as
  // well, in its extended form if it has one, unless the bare path is a directory. An empty string
  // is the refusal both choosers test for.
  const OPENFILENAME& ofn = *state.ofn;
  std::string path = Normal(Resolve(name));
  std::string extended;
  if (!HasExtension(name) && !ofn.lpstrDefExt.empty()) extended = path + "." + ofn.lpstrDefExt;
  if (!extended.empty() && IsFile(extended)) return extended;
  if (IsFile(path)) return path;
  if (!(ofn.Flags & OFN_FILEMUSTEXIST) && !IsDirectory(path))
    return extended.empty() ? path : extended;
  return "";
}

// The name for the message about a missing file, with the default extension that FindFile tried
// first.
std::string Shown(const std::string& name) {
  const OPENFILENAME& ofn = *state.ofn;
  return !HasExtension(name) && !ofn.lpstrDefExt.empty() ? name + "." + ofn.lpstrDefExt : name;
}

// Stores the results in the caller's structure, then ends the dialog with IDOK, which
// GetOpenFileName turns into TRUE. The callers check the size of the result first, so nothing is
// written for a choice that was refused.
void Finish(HWND dialog, const std::string& result, const std::string& title) {
  OPENFILENAME& ofn = *state.ofn;
  ofn.lpstrFile = result;
  ofn.lpstrFileTitle =
      ofn.nMaxFileTitle ? Utf8Prefix(title, static_cast<int>(ofn.nMaxFileTitle) - 1) : "";
  LRESULT filter = SendDlgItemMessage(dialog, kFilterCombo, CB_GETCURSEL, 0, 0);
  // The combo counts from 0 and nFilterIndex from 1. Without a selection the caller's value stays.
  if (filter >= 0) ofn.nFilterIndex = static_cast<DWORD>(filter + 1);
  EndDialog(dialog, IDOK);
}

void ChooseOne(HWND dialog, const std::string& name) {
  std::string path = Normal(Resolve(name));
  // A directory is opened and the dialog goes on. Testing it before FindFile keeps its name from
  // being completed with the default extension.
  if (IsDirectory(path)) {
    ChangeDirectory(dialog, path);
    return;
  }
  std::string file = FindFile(name);
  if (file.empty()) {
    Refuse(dialog, kMissingFile, Shown(name));
    return;
  }
  if (!ResultFits(file, false, state.ofn->nMaxFile)) {
    Refuse(dialog, kPathTooLong, file);
    return;
  }
  // FindFile's path has a slash at least at its start, so the part after the last slash is the
  // bare name.
  Finish(dialog, file, file.substr(file.rfind('/') + 1));
}

void ChooseSeveral(HWND dialog, const std::vector<std::string>& names) {
  std::vector<std::string> chosen;
  for (const std::string& name : names) {
    // Several names are names of the current directory.
    std::string file =
        name.find('/') == std::string::npos && !HasWildcard(name) ? FindFile(name) : "";
    // One bad name refuses the whole choice, and nothing is stored. A name with a slash or a
    // wildcard counts as bad here, because the result has room for just one directory.
    if (file.empty()) {
      Refuse(dialog, kMissingFile, Shown(name));
      return;
    }
    // Taken from the found path, not from the edit, so that an added default extension is part of
    // the result.
    chosen.push_back(file.substr(file.rfind('/') + 1));
  }
  std::string result = MultipleResult(state.directory, chosen);
  if (!ResultFits(result, true, state.ofn->nMaxFile)) {
    // Nothing is chosen, and the user may choose fewer.
    Refuse(dialog, kTooManyNames, "");
    return;
  }
  Finish(dialog, result, "");
}

void OnOk(HWND dialog) {
  // When the directory list has the focus, confirming opens the selected directory and leaves the
  // edit unread.
  if (GetFocus() == GetDlgItem(dialog, kDirectoryList)) {
    OpenChosenDirectory(dialog);
    return;
  }
  std::string typed;
  GetDlgItemText(dialog, kNameEdit, typed, 32768);
  std::string text = Trimmed(typed);
  if (text.empty()) return;
  bool quoted = text.find('"') != std::string::npos;
  if (!quoted) {
    // Only unquoted text can set a pattern.
    if (HasWildcard(text)) {
      UsePattern(dialog, text);
      return;
    }
    std::string path = Normal(Resolve(text));
    bool several = (state.ofn->Flags & OFN_ALLOWMULTISELECT) && text.find(' ') != std::string::npos;
    // A space may separate names or belong to one, so the whole text is tried first: if "my
    // map.bmp" exists it is one file, otherwise the text is split into two names. Without
    // OFN_FILEMUSTEXIST FindFile accepts missing files too, and unquoted text is then not split.
    if (!several || IsDirectory(path) || !FindFile(text).empty()) {
      ChooseOne(dialog, text);
      return;
    }
  }
  std::vector<std::string> names = SplitNames(text);
  if (names.empty()) return;
  // When the caller doesn't allow several files, the first name counts and the rest are ignored.
  if (names.size() == 1 || !(state.ofn->Flags & OFN_ALLOWMULTISELECT))
    ChooseOne(dialog, names[0]);
  else
    ChooseSeveral(dialog, names);
}

// --- owner-drawn entries ---

void DrawFolder(HDC dc, int x, int y) {
  // A tab of 5 by 2 pixels on a body of 12 by 8. The yellow fill is one pixel smaller on each
  // side, which leaves the dark colour as an outline.
  user::Fill(dc, RECT{x, y, x + 5, y + 2}, RGB(128, 128, 0));
  user::Fill(dc, RECT{x, y + 2, x + 12, y + 10}, RGB(128, 128, 0));
  user::Fill(dc, RECT{x + 1, y + 3, x + 11, y + 9}, RGB(255, 255, 0));
}

void DrawDrive(HDC dc, int x, int y) {
  // A black box of 14 by 7 pixels, a grey face inside it and a green light of 2 by 2. The order
  // matters, as each fill covers part of the one before.
  user::Fill(dc, RECT{x, y, x + 14, y + 7}, RGB(0, 0, 0));
  user::Fill(dc, RECT{x + 1, y + 1, x + 13, y + 6}, RGB(192, 192, 192));
  user::Fill(dc, RECT{x + 10, y + 3, x + 12, y + 5}, RGB(0, 255, 0));
}

// Fetches the text from the control by item number. Combo boxes and list boxes have different
// messages for this, hence the choice by CtlType.
std::string EntryText(const DRAWITEMSTRUCT& d) {
  bool combo = d.CtlType == ODT_COMBOBOX;
  LRESULT length = SendMessage(d.hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, d.itemID, 0);
  if (length < 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(d.hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, d.itemID,
              reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

void DrawEntry(const DRAWITEMSTRUCT& d) {
  bool selected = d.itemState & ODS_SELECTED;
  RECT r = d.rcItem;
  // The background is filled first, for empty entries too, so that nothing of an earlier drawing
  // shows through.
  user::Fill(d.hDC, r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item number of -1 means that there is no entry, and so no text to fetch.
  if (static_cast<int>(d.itemID) < 0) return;
  std::string text = EntryText(d);
  int x = r.left + 2, middle = (r.top + r.bottom) / 2;
  if (d.CtlID == kDirectoryList) {
    // The folder is 10 pixels high, so starting 5 above the middle centres it. The step of 16
    // leaves 4 pixels between its 12 and the text.
    DrawFolder(d.hDC, x, middle - 5);
    x += 16;
  } else if (d.CtlID == kRootCombo) {
    DrawDrive(d.hDC, x, middle - 4);
    x += 18;
  }
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor((d.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                  : selected                   ? COLOR_HIGHLIGHTTEXT
                                                               : COLOR_WINDOWTEXT));
  RECT t{x, r.top, r.right, r.bottom};
  // DT_NOPREFIX shows an "&" in a name as it is, instead of underlining the next letter.
  DrawText(d.hDC, text.c_str(), -1, &t, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (d.itemState & ODS_FOCUS) user::FocusRect(d.hDC, r);
}

// --- the procedure ---

void OnInit(HWND dialog, OPENFILENAME* ofn) {
  // Starts from an empty state, so no typed pattern or root path is carried over from another
  // dialog. The caller's structure is kept by pointer and must live until the dialog ends.
  state = OpenState{};
  state.ofn = ofn;
  if (!ofn->lpstrTitle.empty()) SetWindowText(dialog, ofn->lpstrTitle.c_str());
  if (!(ofn->Flags & OFN_SHOWHELP)) {
    ShowWindow(GetDlgItem(dialog, kHelp), SW_HIDE);
    // Hiding alone leaves a control enabled, so it is disabled as well. The read-only box is
    // treated the same way.
    EnableWindow(GetDlgItem(dialog, kHelp), FALSE);
  }
  if (ofn->Flags & OFN_HIDEREADONLY) {
    ShowWindow(GetDlgItem(dialog, kReadOnly), SW_HIDE);
    EnableWindow(GetDlgItem(dialog, kReadOnly), FALSE);
  }
  // Names keep their letter case here: the file systems tell upper from lower case.
  HWND edit = GetDlgItem(dialog, kNameEdit);
  SetWindowLong(edit, GWL_STYLE, GetWindowLong(edit, GWL_STYLE) & ~static_cast<LONG>(ES_LOWERCASE));
  state.filters = SplitFilter(ofn->lpstrFilter);
  for (const FilterPair& f : state.filters)
    SendDlgItemMessage(dialog, kFilterCombo, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(f.description.c_str()));
  if (!state.filters.empty()) {
    // Brings the caller's number into range and makes it count from 0: with three filters, 0 gives
    // the first and 9 the last.
    size_t first = std::clamp<size_t>(ofn->nFilterIndex, 1, state.filters.size()) - 1;
    SendDlgItemMessage(dialog, kFilterCombo, CB_SETCURSEL, first, 0);
    state.patterns = state.filters[first].pattern;
  } else {
    // Without any filter every name is shown, since "*.*" also takes names without a dot.
    state.patterns = "*.*";
  }
  // An initial directory that cannot be entered leaves the dialog where the process is.
  if (!ofn->lpstrInitialDir.empty()) static_cast<void>(chdir(ofn->lpstrInitialDir.c_str()) == 0);
  // Read after the attempt above, so it is the directory the process is really in. The roots must
  // be filled before SelectRoot can choose among them.
  state.directory = CurrentDirectory();
  FillRoots(dialog);
  ShowDirectoryText(dialog);
  FillLists(dialog);
  SelectRoot(dialog);
  SetName(dialog, ofn->lpstrFile);
}

BOOL OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case kFileList:
      if (code == LBN_SELCHANGE) OnFileSelection(dialog);
      // OnOk reads the name from the edit, where OnFileSelection put it when the entry was
      // selected.
      if (code == LBN_DBLCLK) OnOk(dialog);
      return TRUE;
    case kDirectoryList:
      if (code == LBN_DBLCLK) OpenChosenDirectory(dialog);
      return TRUE;
    case kFilterCombo:
      if (code == CBN_SELCHANGE) OnFilterChosen(dialog);
      return TRUE;
    case kRootCombo:
      if (code == CBN_SELCHANGE) OnRootChosen(dialog);
      return TRUE;
    default: return FALSE;
  }
}

// Offers messages to the hook before the dialog acts on them. WM_INITDIALOG goes the other way
// round: the controls are filled first, so that the hook finds them complete and can change them,
// and its answer is not used.
BOOL OpenFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OPENFILENAME* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
    OnInit(dialog, ofn);
    if (ofn->lpfnHook && (ofn->Flags & OFN_ENABLEHOOK))
      ofn->lpfnHook(dialog, message, wParam, lParam);
    return TRUE;
  }
  // Messages can arrive before WM_INITDIALOG, when there is no structure to find the hook in.
  if (!state.ofn) return FALSE;
  if (state.ofn->lpfnHook && (state.ofn->Flags & OFN_ENABLEHOOK) &&
      state.ofn->lpfnHook(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  // Cleared at the start, so that an earlier failure isn't reported for this call. A null
  // structure gives FALSE with the error still 0.
  lastError = 0;
  if (!ofn) return FALSE;
  // There is no built-in layout: without the flag or a template that can be found, the dialog
  // doesn't start.
  if (!(ofn->Flags & OFN_ENABLETEMPLATE) || !FindDialogTemplate(ofn->lpTemplateName)) {
    lastError = CDERR_NOTEMPLATE;
    return FALSE;
  }
  // OnInit of the inner dialog overwrites the shared state, so it is copied here and put back
  // below. For the outermost call this restores the empty state, and ofn is null again.
  OpenState outer = state;  // a hook may open another one from inside
  int result = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, OpenFileProc,
                              reinterpret_cast<LPARAM>(ofn));
  state = outer;
  // A negative result means that the dialog could not be run. Cancelling gives IDCANCEL, which
  // returns FALSE and leaves the error as it is.
  if (result < 0) lastError = CDERR_DIALOGFAILURE;
  return result == IDOK ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() {
  return lastError;
}

}  // namespace win
