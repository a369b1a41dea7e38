#include "ui/show_now_harness.h"

#include <map>

#include "host/startup.h"
#include "support/run_headless.h"
#include "ui/show_now.h"

using namespace win;

namespace shownowtest {
namespace {

// WS_VISIBLE is left out, so all three lists start hidden and RunPreview shows just the chosen
// one.
constexpr DWORD kListStyle = LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_BORDER | WS_VSCROLL;
const DialogItem kStandInItems[] = {
    {1024, "COMBOBOX", "", 5, 5, 100, 40, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
    {1002, "LISTBOX", "", 5, 25, 140, 60, kListStyle},
    {1003, "LISTBOX", "", 5, 25, 140, 60, kListStyle},
    {1004, "LISTBOX", "", 5, 25, 140, 60, kListStyle},
};
const DialogTemplate kStandIn{0,  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              200, 150, 150, 90, "Listor", "Helv", 8, kStandInItems, 4};

std::vector<Event>* events = nullptr;
void Collect(const std::string& line) {
  if (!events) return;
  Event e;
  e.line = line;
  e.t = testing_support::JsonInt(line, "t");
  size_t at = line.find("\"event\":\"");
  if (at != std::string::npos) {
    // Nine is the length of the searched text "event":" so at now points to the first character of
    // the name, which runs to the next quote. A line without that text is still stored, with an
    // empty name.
    at += 9;
    e.name = line.substr(at, line.find('"', at) - at);
  }
  events->push_back(e);
}

BOOL StandInProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct Scheduled {
  bool shot;
  const Action* action;
};
// The entries point into the caller's setup.actions, which must stay unchanged until RunPreview
// returns.
std::map<UINT, Scheduled> scheduled;
Result* current = nullptr;
HWND standIn;

void Fire(HWND window, UINT, UINT id, DWORD) {
  // Window timers repeat, so each is stopped at its first tick to give one shot or action.
  KillTimer(window, id);
  auto it = scheduled.find(id);
  if (it == scheduled.end() || !current) return;
  if (it->second.action) {
    it->second.action->run(showNowDialog);
    return;
  }
  Shot shot;
  shot.at = headless::Elapsed();
  shot.pixels = headless::Screenshot(&shot.width, &shot.height);
  current->shots.push_back(std::move(shot));
  if (IsWindowVisible(standIn)) current->ownerVisibleDuring = true;
  std::string text;
  GetWindowText(GetActiveWindow(), text, 64);
  current->activeTexts.push_back(text);
}

std::vector<std::string> Entries(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // One more character than the text makes room for the terminating null; c_str() then drops it
    // again.
    std::string text(static_cast<size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)) + 1, '\0');
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    out.push_back(text.c_str());
  }
  return out;
}

}  // namespace

long long Event::Int(const std::string& key) const {
  return testing_support::JsonInt(line, key);
}

std::vector<Event> Result::Named(const std::string& name, long long slot) const {
  std::vector<Event> out;
  // A negative slot stands for any slot.
  for (const Event& e : events)
    if (e.name == name && (slot < 0 || e.Int("slot") == slot)) out.push_back(e);
  return out;
}

HWND Preview() { return showNowDialog; }

void Scroll(HWND preview, int bar, int code, int position) {
  SendMessage(preview, WM_HSCROLL, MAKEWPARAM(code, position),
              static_cast<LPARAM>(GetDlgItem(preview, bar).value));
}

Result RunPreview(const PreviewRun& setup) {
  headless::Config config;
  config.width = setup.width;
  config.height = setup.height;
  config.clockStart = setup.clockStart;
  config.runFor = setup.runFor;
  config.popupsKeepNoPixels = setup.popupsKeepNoPixels;
  for (const std::string& line : setup.script) {
    std::string error;
    EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &error)) << error;
  }
  testing_support::StartHeadless(config);
  seam::SetRunStart(setup.clockStart);
  SeedRandom(1);  // as a fresh process has it
  Result result;
  result.ownerVisibleDuring = false;
  events = &result.events;
  current = &result;
  seam::SetTraceSink(Collect);
  RegisterPreviewClass(HINSTANCE(1));

  standIn = CreateDialogIndirectParam(HINSTANCE(1), &kStandIn, HWND(), StandInProc, 0);
  EXPECT_TRUE(standIn);
  for (const char* name : {"Fillista 1", "Fillista 2", "Fillista 3"})
    SendDlgItemMessage(standIn, 1024, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessage(standIn, 1024, CB_SETCURSEL, static_cast<WPARAM>(setup.chosenList), 0);
  // The list ids follow each other from 1002, so chosenList must be 0, 1 or 2.
  HWND list = GetDlgItem(standIn, 1002 + setup.chosenList);
  for (const std::string& path : setup.entries)
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ShowWindow(list, SW_SHOWNOACTIVATE);
  EnableWindow(list, TRUE);
  ShowWindow(standIn, SW_SHOW);

  // Counted once the owner and its entries exist, so a difference from liveAfter comes from the
  // preview run and not from this setup.
  result.liveBefore = seam::Live();
  scheduled.clear();
  UINT id = 100;
  for (uint32_t at : setup.shotsAt) {
    scheduled[id] = Scheduled{true, nullptr};
    SetTimer(standIn, id++, at, Fire);
  }
  for (const Action& a : setup.actions) {
    scheduled[id] = Scheduled{false, &a};
    SetTimer(standIn, id++, a.at, Fire);
  }
  // Armed last, so that none of the setup calls above can use up the count meant for the preview.
  for (const auto& [operation, nth] : setup.failures) seam::FailCall(operation, nth);
  result.dialogResult = RunShowNow(standIn);
  result.afterShot.at = headless::Elapsed();
  result.afterShot.pixels = headless::Screenshot(&result.afterShot.width, &result.afterShot.height);
  // A run may end before some timers are due; those must not fire later.
  for (const auto& [timer, unused] : scheduled) KillTimer(standIn, timer);
  result.liveAfter = seam::Live();
  result.ownerVisibleAfter = IsWindowVisible(standIn) != FALSE;
  result.listAfter = Entries(list);
  DestroyWindow(standIn);
  seam::SetTraceSink(nullptr);
  // result is a local variable, so no pointer to it may remain after the return.
  events = nullptr;
  current = nullptr;
  return result;
}

}  // namespace shownowtest
