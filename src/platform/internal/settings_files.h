// The settings store's write-back, called by the layer where the program's pending writes must
// reach the disk: between messages, and when the module ends.
#pragma once

namespace win::internal {

// Writes every settings file's pending writes back; a file whose write-back fails keeps its
// old contents and its pending writes are dropped.
void WriteBackSettingsFiles();

}  // namespace win::internal
