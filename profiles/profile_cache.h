// The profile cache file: a configuration image file in the per-user folder that mirrors what the keyboard
// holds. One file serves every profile, because the image holds all of them.
#pragma once

#include <filesystem>

#include "config/config_locks.h"

namespace tessel {

// "$Profile0" in the per-user folder, whatever the index.
std::filesystem::path GetProfileCachePath(const std::filesystem::path& userFolder, int index);

// Saves the working set to the cache file, but only when that file already exists (it is created only from the
// keyboard). takeLock: enter WorkingConfigLock here. Returns 1 when written, else 0.
int SaveImageToProfileCache(ConfigSets& sets, const std::filesystem::path& cachePath, bool takeLock);

// Loads an image file into a set of its own, so that the working configuration changes only once loading has
// succeeded. True when loaded; on false the set holds nothing to use.
bool LoadImageFileApart(const std::filesystem::path& path, ConfigurationSet& loaded);

}  // namespace tessel
