// The snapshot taken at Apply: a copy of the working set with its strings packed, translated for the keyboard.
#pragma once

#include "config/config_locks.h"
#include "config/key_download.h"

namespace tessel {

// Replaces AppliedConfig by a snapshot of WorkingConfig (image with a fresh header, macros, packed strings;
// the working records of kinds 3 and 6 get their string offsets) and downloads it (DownloadKeysAndMacros).
// Returns 1 when it was sent; 0 when the download failed, memory was short or there is no working image.
// Takes WorkingConfigLock, then AppliedConfigLock.
int BuildAppliedSnapshot(ConfigSets& sets, DownloadContext& context, bool allProfiles);

// The snapshot step alone, without the download; false when memory is short or there is no working image.
bool TakeAppliedSnapshot(ConfigSets& sets);

}  // namespace tessel
