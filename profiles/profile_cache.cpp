#include "profiles/profile_cache.h"

#include "config/image_file.h"

namespace tessel {

namespace {

constexpr const char* kProfileCacheName = "$Profile0";  // "$Profile%d" with the number 0

}  // namespace

std::filesystem::path GetProfileCachePath(const std::filesystem::path& userFolder, int) {
    return userFolder / kProfileCacheName;
}

int SaveImageToProfileCache(ConfigSets& sets, const std::filesystem::path& cachePath, bool takeLock) {
    ConfigLock lock(sets.WorkingConfigLock, std::defer_lock);
    if (takeLock) lock.lock();
    std::error_code error;
    if (!std::filesystem::is_regular_file(cachePath, error)) return 0;
    return SaveImageFile(sets, cachePath, false);
}

}  // namespace tessel
