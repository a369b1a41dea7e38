// Common dialogs: the open-file dialog, laid out by the program's own template and extended by
// its hook procedure.
#pragma once

#include <string>

#include "platform/types.h"

namespace win {

constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of a description and a pattern list ("*.bmp;*.dib"), each ended by a NUL, the whole
  // ended by an empty description.
  std::string lpstrFilter;
  DWORD nFilterIndex = 1;  // the pair shown first, from 1; the pair in use at the end
  // In: the name the edit starts with. Out: one chosen file as a full path, or, for several
  // chosen files, the directory and then each name, separated by NUL (names may hold spaces).
  std::string lpstrFile;
  // Characters the result may take with its ending NUL (two NULs end the list of several).
  DWORD nMaxFile = 0;
  std::string lpstrFileTitle;  // out: the chosen file's name, for one file
  DWORD nMaxFileTitle = 0;
  std::string lpstrInitialDir;  // empty: the current directory
  std::string lpstrTitle;       // empty: the template's caption
  DWORD Flags = 0;
  std::string lpstrDefExt;  // appended, after a dot, to a name typed without extension
  LPARAM lCustData = 0;
  DLGPROC lpfnHook = nullptr;  // sees every message first; TRUE keeps it from the dialog
  uintptr_t lpTemplateName = 0;
};

// Runs the dialog modally; TRUE when the user confirmed a choice. The dialog moves the current
// directory along as the user browses, so that names typed or chosen are relative to it.
BOOL GetOpenFileName(OPENFILENAME* ofn);

constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
// Why the last GetOpenFileName gave FALSE: 0 when the user cancelled.
DWORD CommDlgExtendedError();

}  // namespace win
