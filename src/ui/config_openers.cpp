// The dialogs that the configuration dialog's buttons open, one routine each, so that each is
// wired where it is built. Those not built yet do nothing, and say so in the trace.
#include "platform/seams.h"
#include "ui/config_internal.h"
#include "ui/show_now.h"

using namespace win;

// "&Lägg till...": the add-pictures dialog, then AddPictureFile for each path it returns.
void OnAddPictures(HWND dialog) {
  (void)dialog;
  seam::TraceEvent("config-command").Str("command", "add").Emit();
}

// "S&ök bilder...": the search criteria, then the search into the current list.
void OnSearchPictures(HWND dialog) {
  (void)dialog;
  seam::TraceEvent("config-command").Str("command", "search").Emit();
}

// "Vis&a nu...": the show-now preview of the current list; its result is not used.
void OnShowNow(HWND dialog) {
  seam::TraceEvent("config-command").Str("command", "show-now").Emit();
  RunShowNow(dialog);
}

// The picture information dialog (template 2007) for a file that the header reader accepted;
// its answer is not used here.
void ShowPictureInformation(HWND dialog, PictureInfo* info) {
  (void)dialog;
  seam::TraceEvent("picture-info").Str("path", info->path).Emit();
}

// The information dialog is offered from the opening of the configuration dialog until it goes.
void PreparePictureInformation(HWND dialog) {
  (void)dialog;
}

void ReleasePictureInformation() {}
