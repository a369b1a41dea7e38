// The predefined window classes, registered when a window of one is first made.
#include "platform/user/dialog_internal.h"
#include "platform/user/internal.h"

namespace win::user {

// Registers the predefined window classes from one static table, turning each row of class name,
// window procedure and style into a WNDCLASS that it hands to AddSystemClass.
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuPopupProc(HWND, UINT, WPARAM, LPARAM);

void RegisterSystemClasses() {
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  static const Entry entries[] = {
      {kDialogClass, DialogWindowProc, CS_SAVEBITS},
      {"STATIC", StaticProc, 0},
      {"BUTTON", ButtonProc, CS_DBLCLKS},
      {"EDIT", EditProc, CS_DBLCLKS},
      {"LISTBOX", ListBoxProc, CS_DBLCLKS},
      {"COMBOBOX", ComboBoxProc, CS_DBLCLKS},
      {"COMBOLBOX", ComboListProc, CS_DBLCLKS | CS_SAVEBITS},
      {"SCROLLBAR", ScrollBarProc, CS_DBLCLKS},
      {"#32768", MenuPopupProc, CS_SAVEBITS},
  };
  for (const Entry& e : entries) {
    WNDCLASS wc;
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    // The I-beam goes to the edit class alone, picked out by its procedure, and the other classes
    // get the arrow. The empty instance matters: LoadCursor knows only system cursors and returns
    // an empty handle for any other instance.
    wc.hCursor = LoadCursor(HINSTANCE(), e.proc == EditProc ? IDC_IBEAM : IDC_ARROW);
    wc.lpszClassName = e.name;
    AddSystemClass(wc);
  }
}

}  // namespace win::user
