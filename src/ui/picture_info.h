// The picture information dialog (template 2007, OK only; template 2009, which asks whether to
// add a found picture): the header's rows, a preview scaled to fit and the picture's sound.
#pragma once

#include <cstdint>

#include "bitmap/header_reader.h"
#include "platform/win.h"

// With WM_INITDIALOG, lParam is the PictureInfo to show; the dialog writes its answer there
// (0 OK or Avbryt, 1 "Lägg till", 2 "Hoppa över") and always ends with result 1.
win::BOOL INFODLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// The dialog is offered while the configuration dialog is open: one procedure instance, made at
// its opening and freed when it goes.
void OfferPictureInfo();
void WithdrawPictureInfo();
// Runs template 2007 or 2009 modally over `owner` for `info`, through the offered procedure
// instance (or one made for this call when none is offered); the dialog's result (1), or -1 when
// it cannot be shown.
int ShowPictureInfo(win::HWND owner, uintptr_t templateId, PictureInfo* info);

// Where a picture of the given size goes in a preview area: centred and unscaled when it fits,
// otherwise scaled down to fit with its aspect kept. Never enlarged.
struct PreviewPlace {
  int x = 0, y = 0, width = 0, height = 0;
};
PreviewPlace PlacePreview(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// Draws the picture into the area of `dc` as PlacePreview says, with its palette if it has one.
void DrawPreview(win::HDC dc, const win::RECT& area, win::HBITMAP picture, win::HPALETTE palette,
                 int pictureWidth, int pictureHeight);
