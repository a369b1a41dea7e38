/*
 * Gives the control window procedures, the system menu, the message box and the scroll functions
 * bodies without behaviour of their own. Each procedure passes its message to DefWindowProc
 * unchanged. MessageBox shows nothing and returns 0, and GetScrollRange leaves the caller's two
 * integers as they were.
 */
#include "platform/user/internal.h"
namespace win::user {
LRESULT EditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
LRESULT ListBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
LRESULT ComboBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
LRESULT ComboListProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
LRESULT ScrollBarProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
LRESULT MenuPopupProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
void ShowSystemMenu(HWND) {}
}
namespace win {
int MessageBox(HWND, const char*, const char*, UINT) { return 0; }
int SetScrollPos(HWND, int, int, BOOL) { return 0; }
int GetScrollPos(HWND, int) { return 0; }
void SetScrollRange(HWND, int, int, int, BOOL) {}
void GetScrollRange(HWND, int, int*, int*) {}
}
