// The dialogs that the configuration dialog's buttons open, one routine each, so that each is
// wired where it is built. Those not built yet do nothing, and say so in the trace; each says
// in the trace that it was asked for.
#include <string>
#include <vector>

#include "platform/seams.h"
#include "ui/add_pictures.h"
#include "ui/config_dialog.h"
#include "ui/config_internal.h"
#include "ui/picture_info.h"
#include "ui/search.h"
#include "ui/show_now.h"

using namespace win;

// "&Lägg till...": the files chosen go into the current list, selected in place of what was.
void OnAddPictures(HWND dialog) {
  seam::TraceEvent("config-command").Str("command", "add").Emit();
  std::vector<std::string> paths;
  if (!ChoosePictureFiles(dialog, &paths)) return;
  SendMessage(CurrentListBox(dialog), LB_SETSEL, FALSE, -1);
  for (const std::string& path : paths) AddPictureFile(dialog, path);
  RefreshListButtons(dialog);
}

// "S&ök bilder...": the search criteria, then the search into the current list.
void OnSearchPictures(HWND dialog) {
  seam::TraceEvent("config-command").Str("command", "search").Emit();
  RunPictureSearch(dialog);
  RefreshListButtons(dialog);
}

// "Vis&a nu...": the show-now preview of the current list; its result is not used.
void OnShowNow(HWND dialog) {
  seam::TraceEvent("config-command").Str("command", "show-now").Emit();
  RunShowNow(dialog);
}

// The picture information dialog (template 2007) for a file that the header reader accepted;
// its answer is not used here. The trace event says which file was asked for (tests read it).
void ShowPictureInformation(HWND dialog, PictureInfo* info) {
  seam::TraceEvent("picture-info").Str("path", info->path).Emit();
  ShowPictureInfo(dialog, 2007, info);
}

// The information dialog is offered from the opening of the configuration dialog until it goes.
void PreparePictureInformation(HWND dialog) {
  (void)dialog;
  OfferPictureInfo();
}

void ReleasePictureInformation() {
  WithdrawPictureInfo();
}
