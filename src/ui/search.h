// The picture search: the walk of the chosen roots in two phases, its progress window
// (template 104) and the question about each qualifying file (template 2009).
#pragma once

#include <string>

#include "bitmap/header_reader.h"
#include "platform/win.h"
#include "ui/search_criteria.h"

// Control ids of template 104 and its private message.
constexpr int kProgressRoot = 1018;
constexpr int kProgressDirectory = 1019;
constexpr int kProgressFile = 1020;
constexpr int kProgressFileLabel = 1021;
constexpr int kProgressReading = 1022;
constexpr int kProgressBar = 1030;
constexpr win::UINT kSetProgressPercent = 0x7001;  // wParam: 0..100

// Runs the whole search into the current list of the configuration dialog and returns when it
// has ended, completed, cancelled or stopped by a failure; *wasActive tells whether the
// progress window was the active window at the end.
void SearchPictures(const SearchCriteria* criteria, win::HWND configDialog, win::BOOL* wasActive);

// The configuration dialog's "S&ök bilder...": the criteria dialog, then, when it says start,
// the search with the dialog disabled, the current list's selection cleared first.
void RunPictureSearch(win::HWND configDialog);

win::BOOL SearchProgressProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);

// Examines one found file: 0 when the search is to stop, 1 to go on.
int CheckFoundFile(win::HWND progress, const std::string& path, const SearchCriteria* criteria,
                   win::HWND configDialog);

// Sets the cancel flag: the search ends at its next check point.
void CancelPictureSearch();

// Dispatches what is waiting while the search has not been cancelled; the cancel flag.
win::BOOL PumpSearchMessages();

// How the search asks about a qualifying file: template 2009 over `owner`, the answer left in
// info->answer (1 add, 2 skip, 0 stop); false when the dialog cannot be shown.
using PictureQuestion = bool (*)(win::HWND owner, PictureInfo* info);
// The question in use (the information dialog unless a test sets another); none means the
// information dialog is unavailable, and nothing is added.
void SetPictureQuestion(PictureQuestion question);
PictureQuestion CurrentPictureQuestion();
