// The search criteria dialog (template 2008): roots, file name patterns and criteria.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win.h"

// What the criteria dialog fills and the search reads.
struct SearchCriteria {
  std::string pattern;                // at most 259 characters, patterns separated by ";"
  std::vector<win::DriveRoot> roots;  // the chosen roots, in the order the list offers them
  uint16_t noBlackWhite = 0;          // skip pictures of two colours or fewer
  uint16_t addAutomatically = 0;      // add qualifying files without asking
  uint16_t includeHidden = 0;         // also hidden files and hidden directories
  uint16_t minWidth = 0;              // 0: no limit
  uint16_t minHeight = 0;
};

// With WM_INITDIALOG, lParam is the SearchCriteria to fill. Ends with 1 when the search is to
// start (the record is filled) and with 0 on Cancel.
win::BOOL SearchCriteriaProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);

// Control ids of template 2008.
constexpr int kCriteriaRootList = 1011;
constexpr int kCriteriaFormats = 1012;
constexpr int kCriteriaNoBlackWhite = 1013;
constexpr int kCriteriaMinWidth = 1014;
constexpr int kCriteriaMinHeight = 1015;
constexpr int kCriteriaPattern = 1017;
constexpr int kCriteriaAutomatic = 1031;
constexpr int kCriteriaHidden = 1032;
