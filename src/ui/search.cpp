// The picture search. Phase 1 walks the chosen roots and collects every directory, depth
// first, each directory before its subdirectories; phase 2 goes through the directories in
// the same order, collects each one's files pattern by pattern and examines them. The user
// interface answers only at the check points: after each directory of phase 1, after each
// pattern and each examined file of phase 2.
#include "ui/search.h"

#include "platform/seams.h"
#include "ui/picture_info.h"
#include "ui/search_lists.h"

using namespace win;

namespace {

// --- module state: one search at a time ---
HWND progressWindow = HWND();
BOOL searchCancelled = FALSE;
// The information dialog in its form for a found picture.
bool AskAboutFoundPicture(HWND owner, PictureInfo* info) {
  return ShowPictureInfo(owner, 2009, info) >= 0;
}
PictureQuestion pictureQuestion = AskAboutFoundPicture;

constexpr int kConfigListChooser = 1024;
constexpr int kConfigListBoxBase = 1001;  // list k is list box 1001 + k
constexpr int kLongestPath = 259;         // characters, as the list and PictureInfo hold

HINSTANCE InstanceOf(HWND window) {
  return HandleFromParam<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE));
}

HWND CurrentListBox(HWND configDialog) {
  LRESULT chosen = SendDlgItemMessage(configDialog, kConfigListChooser, CB_GETCURSEL, 0, 0);
  int list = chosen >= 0 && chosen < 3 ? static_cast<int>(chosen) + 1 : 1;
  return GetDlgItem(configDialog, kConfigListBoxBase + list);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool TooLong(const std::string& path) {
  return Utf8Length(path) > kLongestPath;
}

// A check point: the trace names it and where the search is (tests act there), then the
// window answers.
BOOL CheckPoint(const char* kind, const std::string& path) {
  seam::TraceEvent("search-check").Str("at", kind).Str("path", path).Emit();
  return PumpSearchMessages();
}

// The patterns in their order, up to the first empty one. A pattern naming a directory
// matches no file name.
std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> patterns;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    std::string one = text.substr(start, end == std::string::npos ? end : end - start);
    if (one.empty()) break;
    patterns.push_back(one);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return patterns;
}

struct Walk {
  const SearchCriteria* criteria = nullptr;
  HWND configDialog = HWND();
  PathList directories;
  PathList files;
  uint32_t directoryCount = 0;
  uint32_t directoriesDone = 0;
  int percentShown = -1;
  std::vector<std::string> patterns;  // of the criteria, up to the first empty one
  std::vector<std::string> names;     // one directory's matching file names, memory kept
};

// Phase 1 for one root: every directory under it on its own file system.
bool CollectDirectories(Walk* walk, uint16_t rootIndex) {
  const DriveRoot& root = walk->criteria->roots[rootIndex];
  SetDlgItemText(progressWindow, kProgressRoot, DriveRootText(root).c_str());
  if (!AppendPath(&walk->directories, root.mountPoint, rootIndex)) return false;
  ++walk->directoryCount;
  SetDlgItemText(progressWindow, kProgressDirectory, root.mountPoint.c_str());
  const DWORD volume = GetVolumeId(root.mountPoint);
  const UINT mask = A_RDONLY | A_SUBDIR | (walk->criteria->includeHidden ? A_HIDDEN : 0);
  std::string directory;
  uint16_t ignored;
  while (TakeNextPath(&walk->directories, &directory, &ignored)) {
    SetDlgItemText(progressWindow, kProgressDirectory, directory.c_str());
    FindData found;
    for (UINT r = FindFirst(JoinPath(directory, "*.*"), mask, &found); r == 0;
         r = FindNext(&found)) {
      // Another file system mounted inside is not entered.
      if (!(found.attrib & A_SUBDIR) || found.volume != volume) continue;
      std::string path = JoinPath(directory, found.name);
      if (TooLong(path)) continue;
      if (!InsertDirectory(&walk->directories, path, rootIndex)) {
        FindClose(&found);
        return false;
      }
      ++walk->directoryCount;
    }
    if (CheckPoint("directory", directory)) return false;
  }
  return true;
}

// Phase 2 for one directory: its files pattern by pattern, each examined in turn.
bool ExamineDirectory(Walk* walk, const std::string& directory, uint16_t rootIndex) {
  const SearchCriteria* c = walk->criteria;
  SetDlgItemText(progressWindow, kProgressRoot, DriveRootText(c->roots[rootIndex]).c_str());
  SetDlgItemText(progressWindow, kProgressDirectory, directory.c_str());
  ++walk->directoriesDone;
  int percent =
      static_cast<int>(static_cast<uint32_t>(walk->directoriesDone * 100u) / walk->directoryCount);
  // The bar is redrawn when its figure changes, not for every directory.
  if (percent != walk->percentShown) {
    SendMessage(progressWindow, kSetProgressPercent, static_cast<WPARAM>(percent), 0);
    walk->percentShown = percent;
  }
  EmptyPathList(&walk->files);
  const std::vector<std::string>& patterns = walk->patterns;
  if (patterns.empty()) return true;
  // One listing serves every pattern: the names that match any of them are kept, and the
  // files still come pattern by pattern, each in the file system's order.
  walk->names.clear();
  FindData found;
  const UINT mask = A_RDONLY | (c->includeHidden ? A_HIDDEN : 0);
  for (UINT r = FindFirst(JoinPath(directory, "*"), mask, &found); r == 0; r = FindNext(&found)) {
    if (found.attrib & (A_SUBDIR | A_VOLID)) continue;
    for (const std::string& pattern : patterns) {
      if (MatchesWildcard(found.name, pattern)) {
        walk->names.push_back(found.name);
        break;
      }
    }
  }
  for (const std::string& pattern : patterns) {
    if (pattern.find('/') == std::string::npos) {
      for (const std::string& name : walk->names) {
        if (!MatchesWildcard(name, pattern)) continue;
        std::string path = JoinPath(directory, name);
        if (TooLong(path)) continue;
        if (!AppendPath(&walk->files, path)) return false;
      }
    }
    if (CheckPoint("pattern", JoinPath(directory, pattern))) return false;
  }
  std::string path;
  while (TakeNextPath(&walk->files, &path, nullptr)) {
    if (!CheckFoundFile(progressWindow, path, c, walk->configDialog)) return false;
    if (CheckPoint("file", path)) return false;
  }
  SetDlgItemText(progressWindow, kProgressFile, "");
  return true;
}

void RunWalk(Walk* walk) {
  walk->patterns = SplitPatterns(walk->criteria->pattern);
  if (!AllocatePathList(&walk->directories)) return;
  for (size_t k = 0; k < walk->criteria->roots.size() && k < 0xFFFF; ++k)
    if (!CollectDirectories(walk, static_cast<uint16_t>(k))) return;
  ShowWindow(GetDlgItem(progressWindow, kProgressReading), SW_HIDE);
  ShowWindow(GetDlgItem(progressWindow, kProgressFileLabel), SW_SHOWNA);
  ShowWindow(GetDlgItem(progressWindow, kProgressFile), SW_SHOWNA);
  RewindPathList(&walk->directories);
  if (!AllocatePathList(&walk->files)) return;
  std::string directory;
  uint16_t root;
  while (TakeNextPath(&walk->directories, &directory, &root))
    if (!ExamineDirectory(walk, directory, root)) return;
}

}  // namespace

void CancelPictureSearch() {
  searchCancelled = TRUE;
}

void SetPictureQuestion(PictureQuestion question) {
  pictureQuestion = question;
}

PictureQuestion CurrentPictureQuestion() {
  return pictureQuestion;
}

BOOL PumpSearchMessages() {
  MSG msg;
  while (!searchCancelled && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The session ends: stop here and leave the quit for the loop that waits for it.
      searchCancelled = TRUE;
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (progressWindow && IsDialogMessage(progressWindow, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return searchCancelled;
}

int CheckFoundFile(HWND progress, const std::string& path, const SearchCriteria* criteria,
                   HWND configDialog) {
  size_t slash = path.find_last_of('/');
  SetDlgItemText(progress, kProgressFile,
                 (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
  PictureInfo info;
  if (!PictureFileExists(path) || !ReadPictureHeader(path, &info)) return 1;
  if (static_cast<uint32_t>(info.width) < criteria->minWidth) return 1;
  if (static_cast<uint32_t>(info.height) < criteria->minHeight) return 1;
  if (info.colorCount <= 2 && criteria->noBlackWhite) return 1;
  HWND list = CurrentListBox(configDialog);
  if (SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(path.c_str())) >= 0)
    return 1;
  if (!pictureQuestion) return 1;
  info.answer = 1;
  if (!criteria->addAutomatically && !pictureQuestion(progress, &info)) return 1;
  if (info.answer == 1) {
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
    if (at >= 0) SendMessage(list, LB_SETSEL, TRUE, at);
  }
  return info.answer == 0 ? 0 : 1;
}

void SearchPictures(const SearchCriteria* criteria, HWND configDialog, BOOL* wasActive) {
  const std::string savedDirectory = GetCurrentDirectory();
  const HINSTANCE instance = InstanceOf(configDialog);
  DLGPROC proc = MakeProcInstance(SearchProgressProc, instance);
  if (!proc) {
    *wasActive = FALSE;
    return;
  }
  searchCancelled = FALSE;
  progressWindow = CreateDialog(instance, 104, configDialog, proc);
  // Drawn whole before the walk: later paints come only at check points, and one that drew the
  // bar before its window would be covered by the window's own.
  if (progressWindow)
    RedrawWindow(progressWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Walk walk;
  walk.criteria = criteria;
  walk.configDialog = configDialog;
  if (progressWindow) RunWalk(&walk);
  *wasActive = progressWindow && GetActiveWindow() == progressWindow;
  if (progressWindow) DestroyWindow(progressWindow);
  progressWindow = HWND();
  FreePathList(&walk.directories);
  FreePathList(&walk.files);
  if (!savedDirectory.empty() && GetCurrentDirectory() != savedDirectory)
    SetCurrentDirectory(savedDirectory);
  FreeProcInstance(proc);
}

void RunPictureSearch(HWND configDialog) {
  SearchCriteria criteria;
  const HINSTANCE instance = InstanceOf(configDialog);
  DLGPROC proc = MakeProcInstance(SearchCriteriaProc, instance);
  if (!proc) return;
  int result =
      DialogBoxParam(instance, 2008, configDialog, proc, reinterpret_cast<LPARAM>(&criteria));
  FreeProcInstance(proc);
  if (result != 1) return;
  SendMessage(CurrentListBox(configDialog), LB_SETSEL, FALSE, -1);
  EnableWindow(configDialog, FALSE);
  BOOL wasActive = FALSE;
  SearchPictures(&criteria, configDialog, &wasActive);
  EnableWindow(configDialog, TRUE);
  if (wasActive) SetActiveWindow(configDialog);
}
