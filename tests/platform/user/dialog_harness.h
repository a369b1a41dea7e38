// Runs dialogs modally on a fresh headless screen with scripted input, and records what reaches
// the dialog procedure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user/message_table.h"
#include "support/platform_fixture.h"

namespace dialogtest {

// What the recording procedure saw, in order: WM_COMMAND, WM_HSCROLL, WM_DRAWITEM (wParam the
// control id, lParam itemAction | itemState << 8), the registered messages.
extern std::vector<msgtable::Entry> log;
// Called at WM_INITDIALOG; returns the procedure's answer.
extern std::function<win::BOOL(win::HWND)> onInit;
// Called for each WM_COMMAND before it is logged; return true to end the dialog with its id.
extern std::function<bool(win::HWND, int id, int code)> endOn;

win::BOOL RecordingProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                        win::LPARAM lParam);

// Starts a headless screen whose user types `script` (headless input lines), then runs template
// `id` modally; the EndDialog result (-1 when the input ran out first).
int RunModal(uintptr_t id, const std::vector<std::string>& script, win::HWND owner = win::HWND());
// Starts a headless screen with the script only.
void Start(const std::vector<std::string>& script, uint32_t runFor = 20000);

// The command entries of the log with the given notification code.
std::vector<msgtable::Entry> Commands(int id);

}  // namespace dialogtest
