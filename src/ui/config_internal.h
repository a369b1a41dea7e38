// What the configuration dialog's files share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/header_reader.h"
#include "platform/win.h"

// --- controls of template 2003 ---
constexpr int kListChooser = 1024;
constexpr int kListBoxBase = 1001;  // list k is list box 1001 + k
constexpr int kAddButton = 1005;
constexpr int kRemoveButton = 1006;
constexpr int kInfoButton = 1007;
constexpr int kSearchButton = 1009;
constexpr int kShowNowButton = 300;
constexpr int kFadeCheck = 1010;
constexpr int kFadeCountEdit = 1025;
constexpr int kDarkenCheck = 1026;
constexpr int kSoundCheck = 1027;
constexpr int kPasswordCheck = 108;
constexpr int kPasswordButton = 109;
constexpr int kHelpButton = 110;
constexpr int kAboutButton = 112;
constexpr uint16_t kListCount = 3;

// --- module state of the open dialog ---
extern uint16_t currentList;  // 1..3

// Message `id` with the path put in for %s, titled "Bildsvep"; the button pressed.
int PictureMessage(win::HWND dialog, win::UINT id, const std::string& path, win::UINT type);
win::HWND ListBoxOf(win::HWND dialog, uint16_t list);
std::string ListEntry(win::HWND listBox, int index);

// --- the lists (config_lists.cpp) ---
void FillPictureList(win::HWND dialog, uint16_t list);
// Rewrites the list's keys from its list box; false when a write failed.
bool WritePictureList(win::HWND dialog, uint16_t list);
void SwitchToList(win::HWND dialog, uint16_t list);
void RemoveSelectedEntries(win::HWND dialog);
void ShowFirstSelectedEntry(win::HWND dialog);

// --- the dialogs that the buttons open (config_openers.cpp) ---
void OnAddPictures(win::HWND dialog);                              // 1005
void OnSearchPictures(win::HWND dialog);                           // 1009
void OnShowNow(win::HWND dialog);                                  // 300
void ShowPictureInformation(win::HWND dialog, PictureInfo* info);  // Info, double-click
void PreparePictureInformation(win::HWND dialog);                  // at the opening
void ReleasePictureInformation();                                  // when the dialog goes
