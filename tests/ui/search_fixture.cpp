/*
 * Runs a picture search from inside a modal dialog and records what it does in the fixture that is
 * running. Search puts the criteria and the list entries into file-level variables, because the
 * dialog procedure, the trace sink and the question callback are plain functions without a fixture
 * of their own. HostProc fills the list, starts the search through a posted message, copies the
 * list back and closes the dialog. SetUp installs the sink and the question and TearDown takes
 * them out again, so only one fixture can run at a time.
 */
#include "ui/search_fixture.h"

#include <algorithm>

#include "host/startup.h"

using namespace win;
namespace fs = std::filesystem;

namespace search_test {
namespace {

SearchTest* running = nullptr;
SearchCriteria runCriteria;
std::vector<std::string> existingEntries;
std::vector<std::string> entriesAfter;
constexpr UINT kRunSearch = WM_USER + 50;
constexpr int kListBox1 = 1002;

// The check point is stored before the callback runs, so the callback finds it as the last one in
// checks_.
void Sink(const std::string& line) {
  if (!running || line.find("\"event\":\"search-check\"") == std::string::npos) return;
  CheckPointSeen seen{JsonText(line, "at"), JsonText(line, "path")};
  running->checks_.push_back(seen);
  if (running->atCheck_) running->atCheck_(seen);
}

bool Ask(HWND owner, PictureInfo* info) {
  if (!running) return false;
  running->asked_.push_back(info->path);
  EXPECT_TRUE(IsWindow(owner));
  if (running->answers_.empty()) {
    info->answer = 2;
  } else {
    info->answer = static_cast<uint16_t>(running->answers_.front());
    running->answers_.pop_front();
  }
  return true;
}

// Template 2003 stands for the configuration dialog: the list chooser on list 1, and list 1
// holding the entries the test gives.
BOOL HostProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (const char* name : {"Fillista 1", "Fillista 2", "Fillista 3"})
        SendDlgItemMessage(dialog, 1024, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      SendDlgItemMessage(dialog, 1024, CB_SETCURSEL, 0, 0);
      for (const std::string& e : existingEntries)
        SendDlgItemMessage(dialog, kListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
      // Posted, so the search starts from the dialog's message loop after WM_INITDIALOG has
      // returned.
      PostMessage(dialog, kRunSearch, 0, 0);
      return TRUE;
    case kRunSearch: {
      // Index -1 means every entry, so what is selected afterwards was selected during the search.
      SendDlgItemMessage(dialog, kListBox1, LB_SETSEL, FALSE, -1);
      EnableWindow(dialog, FALSE);
      // The test's own callback is copied into the wrapper before atCheck_ is overwritten, so it
      // still runs, after the look at the dialog's state.
      running->atCheck_ = [dialog, inner = running->atCheck_](const CheckPointSeen& seen) {
        if (IsWindowEnabled(dialog)) running->dialogEnabledDuringSearch_ = true;
        if (inner) inner(seen);
      };
      running->dialogEnabledDuringSearch_ = false;
      SearchPictures(&runCriteria, dialog, &running->wasActive_);
      EnableWindow(dialog, TRUE);
      HWND list = GetDlgItem(dialog, kListBox1);
      LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
      entriesAfter.clear();
      running->selected_.clear();
      for (LRESULT i = 0; i < n; ++i) {
        std::string text(static_cast<size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        entriesAfter.push_back(text);
        if (SendMessage(list, LB_GETSEL, i, 0) > 0) running->selected_.push_back(text);
      }
      EndDialog(dialog, 1);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

void SearchTest::SetUp() {
  testing_support::HeadlessTest::SetUp();
  tree_ = ::testing::TempDir() + "search_test_" + std::to_string(getpid());
  fs::remove_all(tree_);
  fs::create_directories(tree_);
  tree_ = fs::canonical(tree_).string();
  running = this;
  programInstance = HINSTANCE(1);
  seam::SetTraceSink(Sink);
  realQuestion_ = CurrentPictureQuestion();
  SetPictureQuestion(Ask);
}

void SearchTest::TearDown() {
  SetPictureQuestion(realQuestion_);
  seam::SetTraceSink(nullptr);
  seam::ClearMountTable();
  SetDirectoryInsertBound(0x7FF0);
  running = nullptr;
  // Access is added to a directory before the iterator steps into it, so directories nested in an
  // unreadable one are reached as well. Symbolic links are left out because the change would act
  // on their target.
  std::error_code ignored;
  // Unreadable directories of a test are made readable again so they can go.
  for (auto it = fs::recursive_directory_iterator(
           tree_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(tree_, ignored);
  testing_support::HeadlessTest::TearDown();
}

void SearchTest::Dirs(std::initializer_list<const char*> paths) {
  for (const char* p : paths) fs::create_directories(At(p));
}

void SearchTest::Bitmap(const std::string& path, int32_t width, int32_t height, uint16_t bitCount) {
  fs::create_directories(fs::path(At(path)).parent_path());
  WriteBitmap(At(path), width, height, bitCount);
}

std::vector<std::string> SearchTest::Search(SearchCriteria criteria,
                                            const std::vector<std::string>& existing) {
  if (criteria.roots.empty()) criteria.roots.push_back({tree_, "Test"});
  runCriteria = criteria;
  existingEntries = existing;
  // If the dialog does not open, the result is empty and not that of an earlier search. answers_
  // and atCheck_ are not reset here, so they can be set before the call.
  entriesAfter.clear();
  checks_.clear();
  asked_.clear();
  DialogBox(HINSTANCE(1), 2003, HWND(), HostProc);
  return entriesAfter;
}

std::vector<std::string> SearchTest::Seen(const std::string& kind) const {
  std::vector<std::string> out;
  for (const CheckPointSeen& c : checks_)
    if (c.kind == kind) out.push_back(c.path);
  return out;
}

}  // namespace search_test
