// The program's entry and the choice between run mode and configuration mode.
#pragma once

#include <string>

#include "platform/win.h"

// --- module state of start-up (read by the other subsystems) ---
extern win::HINSTANCE programInstance;
extern std::string sectionName;  // string 1007, at most 39 characters
extern win::UINT helpMessage;    // 0 when it could not be registered
extern win::HWND saverWindow;    // 0 in configuration mode

enum class SaverMode { Run, Configure, ConfigureUnowned };

// Compares the whole command line with the mode words, in their order.
SaverMode ModeFromCommandLine(const char* commandLine);

// The process's exit status: in configuration mode 0 when the dialog ran, 1 when it could not.
int WinMain(win::HINSTANCE instance, win::HINSTANCE previous, const char* commandLine, int show);
int CreateSaverWindow(win::HINSTANCE instance, win::HINSTANCE previous);
// 1 when the configuration dialog ran, 0 when it could not be made.
int RunConfiguration(win::HINSTANCE instance, int owned);
int RegisterPreviewClass(win::HINSTANCE instance);
// The F1 hook of both modes: installed when the help message exists, removed at the end.
void InstallHelpHook(win::HINSTANCE instance);
void RemoveHelpHook();
win::LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, win::WPARAM wParam, win::LPARAM lParam);
