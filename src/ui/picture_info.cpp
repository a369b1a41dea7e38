// The picture information dialog: one procedure for templates 2007 and 2009.
#include "ui/picture_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bitmap/loader.h"
#include "engine/sound.h"
#include "host/startup.h"
#include "ui/sound_button.h"

using namespace win;

namespace {

// --- module state: the one information dialog open at a time ---
DLGPROC offeredProc = nullptr;
// Borrowed from the caller of ShowPictureInfo and valid from OnInit to OnDestroy; the user's
// answer goes back through it.
PictureInfo* shownInfo = nullptr;
// The dialog owns the bitmap and the palette: OnInit loads them and OnDestroy deletes them.
HBITMAP previewBitmap;
HPALETTE previewPalette;

constexpr int kName = 200, kFormat = 201, kWidth = 202, kHeight = 203, kColors = 204,
              kCompression = 205, kCompressionLabel = 206;
constexpr int kSkip = 3, kAdd = 1005, kPreview = 1008, kSound = 1030;

// A top-down file stores its height negative; the picture is as high as its magnitude.
uint32_t Magnitude(int32_t v) {
  // Subtracting as unsigned also handles the lowest value, whose negation does not fit int32_t:
  // -2147483648 gives 2147483648, and -480 gives 480.
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

int PreviewSize(int32_t v) {
  // Only a magnitude of 2147483648 is changed, to 2147483647, so that the cast to int cannot turn
  // negative.
  return static_cast<int>(std::min<uint32_t>(Magnitude(v), 0x7FFFFFFF));
}

void SetNumber(HWND dialog, int id, uint32_t value) {
  char text[16];
  // The largest value, 4294967295, has ten digits and fits the buffer with its NUL.
  snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  SetDlgItemText(dialog, id, text);
}

void FillRows(HWND dialog, const PictureInfo& info) {
  SetDlgItemText(dialog, kName, info.path.c_str());
  SetDlgItemText(dialog, kFormat, info.formatName.c_str());
  SetNumber(dialog, kWidth, Magnitude(info.width));
  SetNumber(dialog, kHeight, Magnitude(info.height));
  SetNumber(dialog, kColors, info.colorCount);
  if (info.compressionName.empty()) {
    ShowWindow(GetDlgItem(dialog, kCompressionLabel), SW_HIDE);
    SetDlgItemText(dialog, kCompression, "");
  } else {
    SetDlgItemText(dialog, kCompression, info.compressionName.c_str());
  }
}

BOOL OnInit(HWND dialog, PictureInfo* info) {
  shownInfo = info;
  // The picture's own sound plays whatever the saver's sound option says.
  if (!PlayPictureSound(info->path)) EnableWindow(GetDlgItem(dialog, kSound), FALSE);
  FillRows(dialog, *info);
  previewPalette = HPALETTE();
  // The palette must be loaded before the message below, because OnPalette does nothing without
  // one.
  previewBitmap = LoadPicture(info->path, &previewPalette);
  SendMessage(dialog, WM_QUERYNEWPALETTE, 0, 0);
  return TRUE;
}

void OnPalette(HWND dialog) {
  if (!previewPalette) return;
  HDC dc = GetDC(dialog);
  HPALETTE old = SelectPalette(dc, previewPalette, FALSE);
  // RealizePalette returns how many entries changed; the preview is redrawn only when its colours
  // moved.
  UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(dialog, dc);
  if (changed) InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, TRUE);
}

void OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_BUTTON) return;
  if (item.CtlID == kSound) DrawSoundButton(item);
  // A picture that could not be loaded leaves the preview undrawn, while the rest of the dialog
  // works on.
  if (item.CtlID == kPreview && previewBitmap && shownInfo)
    DrawPreview(item.hDC, item.rcItem, previewBitmap, previewPalette, PreviewSize(shownInfo->width),
                PreviewSize(shownInfo->height));
}

BOOL OnCommand(HWND dialog, int id, int code) {
  // Without a shown picture there is nowhere to put the answer, so clicks before OnInit or after
  // OnDestroy are left alone.
  if (code != BN_CLICKED || !shownInfo) return FALSE;
  switch (id) {
    case kSound: PlayPictureSound(shownInfo->path); return TRUE;
    case IDOK:
    // The choice travels in answer: 0 for closing, 1 for add, 2 for skip. EndDialog gets 1 in each
    // case, so the dialog's result does not tell them apart.
    case IDCANCEL: shownInfo->answer = 0; break;
    case kAdd: shownInfo->answer = 1; break;
    case kSkip: shownInfo->answer = 2; break;
    default: return FALSE;
  }
  EndDialog(dialog, 1);
  return TRUE;
}

void OnDestroy() {
  if (previewBitmap) DeleteObject(previewBitmap);
  if (previewPalette) DeleteObject(previewPalette);
  // The handles are cleared so that a late paint or the next opening does not use deleted objects.
  previewBitmap = HBITMAP();
  previewPalette = HPALETTE();
  shownInfo = nullptr;
}

}  // namespace

// A picture is shrunk to fit, never enlarged, and centred. For 640 x 480 in an area of 160 x 100,
// the width step gives 160 x 120, the height step 133 x 100, and the place is x 13, y 0.
PreviewPlace PlacePreview(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
  PreviewPlace p;
  int w = pictureWidth, h = pictureHeight;
  if (w > areaWidth) {
    h = MulDiv(h, areaWidth, w);
    w = areaWidth;
  }
  // This tests the height already scaled by the width step; the original height would shrink the
  // picture twice over.
  if (h > areaHeight) {
    w = MulDiv(w, areaHeight, h);
    h = areaHeight;
  }
  p.width = w;
  p.height = h;
  p.x = (areaWidth - w) / 2;
  p.y = (areaHeight - h) / 2;
  return p;
}

void DrawPreview(HDC dc, const RECT& area, HBITMAP picture, HPALETTE palette, int pictureWidth,
                 int pictureHeight) {
  int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ oldBitmap = SelectObject(memory, picture);
  // Set and used only when there is a palette; both blocks below test the same condition.
  HPALETTE oldMemoryPalette, oldPalette;
  if (palette) {
    oldMemoryPalette = SelectPalette(memory, palette, FALSE);
    // TRUE selects it as a background palette, so painting does not claim the system colours;
    // OnPalette does that in the foreground.
    oldPalette = SelectPalette(dc, palette, TRUE);
    RealizePalette(dc);
  }
  PreviewPlace p = PlacePreview(areaWidth, areaHeight, pictureWidth, pictureHeight);
  int x = area.left + p.x, y = area.top + p.y;
  if (p.width == pictureWidth && p.height == pictureHeight) {
    BitBlt(dc, x, y, p.width, p.height, memory, 0, 0, SRCCOPY);
  } else {
    // COLORONCOLOR drops surplus rows and columns, where the default mode would combine their
    // pixels and spoil colours.
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, p.width, p.height, memory, 0, 0, pictureWidth, pictureHeight, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  }
  if (palette) {
    SelectPalette(dc, oldPalette, TRUE);
    SelectPalette(memory, oldMemoryPalette, FALSE);
  }
  // The bitmap must be out of the memory context before OnDestroy can delete it.
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
}

BOOL INFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, reinterpret_cast<PictureInfo*>(lParam));
    case WM_QUERYNEWPALETTE: OnPalette(dialog); return FALSE;
    case WM_PALETTECHANGED:
      // The message also reaches the window that caused it; answering its own change could go on
      // without end.
      if (HandleFromParam<HWND>(wParam) != dialog) OnPalette(dialog);
      return FALSE;
    case WM_DRAWITEM: OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY: OnDestroy(); return FALSE;
    default: return FALSE;
  }
}

void OfferPictureInfo() {
  // A second offer keeps the first instance, so one withdrawal is enough.
  if (!offeredProc) offeredProc = MakeProcInstance(INFODLGPROC, programInstance);
}

void WithdrawPictureInfo() {
  if (offeredProc) FreeProcInstance(offeredProc);
  offeredProc = nullptr;
}

int ShowPictureInfo(HWND owner, uintptr_t templateId, PictureInfo* info) {
  // Without an offer a procedure instance is made for this one call. -1 is returned if that fails,
  // and info->answer is then not set.
  DLGPROC proc = offeredProc ? offeredProc : MakeProcInstance(INFODLGPROC, programInstance);
  if (!proc) return -1;
  int result =
      DialogBoxParam(programInstance, templateId, owner, proc, reinterpret_cast<LPARAM>(info));
  // Only an instance made here is freed here; the offered one lasts until WithdrawPictureInfo.
  if (proc != offeredProc) FreeProcInstance(proc);
  return result;
}
