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

}  // namespace tessel
