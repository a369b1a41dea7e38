/*
 * Answers metric queries. The screen size is asked of the current backend driver on each call,
 * while the other values are fixed pixel counts that frames and message boxes are laid out with;
 * an unlisted index gives 0.
 */
#include "platform/backend/driver.h"
#include "platform/user/user.h"

namespace win {

int GetSystemMetrics(int index) {
  int w, h;
  backend::CurrentDriver().screenSize(&w, &h);
  switch (index) {
    case SM_CXSCREEN: return w;
    case SM_CYSCREEN: return h;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_PENWINDOWS: return 0;  // no pen extension here
    default: return 0;
  }
}

}  // namespace win
