// Dialog boxes: templates as data, modal and modeless dialogs, the dialog manager's keyboard
// interface, access to the controls, message boxes.
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/user/controls.h"

namespace win {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One control of a template; positions and sizes in dialog units.
struct DialogItem {
  int id;                 // -1: a control the program never addresses
  const char* className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"
  const char* text;       // UTF-8; empty for none
  int x, y, cx, cy;
  DWORD style;         // WS_CHILD is implied
  uintptr_t icon = 0;  // SS_ICON: the module's icon drawn from the start
};

struct DialogTemplate {
  uintptr_t id;
  DWORD style;  // WS_ and DS_ styles of the dialog window
  int x, y, cx, cy;
  const char* caption;
  const char* fontFace;
  int pointSize;
  const DialogItem* items;  // in tab order
  size_t itemCount;
};

// The module's template `id`, or null.
const DialogTemplate* FindDialogTemplate(uintptr_t id);

// Runs template `templateId` modally; the dialog's EndDialog result, or -1 when the dialog
// cannot be made.
int DialogBox(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                   LPARAM param);
// The same from a template given directly (message boxes, tools).
int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                           DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                       LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                               DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, int result);
// The default dialog procedure: what a dialog does with what its procedure leaves.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
// Copies at most bufferSize - 1 characters; the number copied.
int GetDlgItemText(HWND dialog, int id, std::string& out, int bufferSize);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// 0 with *translated FALSE when the text is not a number within 16 bits (unsigned: 0..65535).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Converts a rectangle in dialog units to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The dialog base units of the system font: width low, height high.
LONG GetDialogBaseUnits();

// --- message boxes ---
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
// The button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...), 0 when the box cannot be shown.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace win
