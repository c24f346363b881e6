/*
 * Names the cache file, rewrites it from the working set and decodes an image file into a set the
 * caller owns; only the save reads shared state, so only it deals with WorkingConfigLock.
 */
#include "profiles/profile_cache.h"

#include <fstream>
#include <iterator>
#include <vector>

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
    // With an error_code, a path that cannot be examined counts as no cache file and gives 0
    // instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(cachePath, error)) return 0;
    return SaveImageFile(sets, cachePath, false);
}

bool LoadImageFileApart(const std::filesystem::path& path, ConfigurationSet& loaded) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && LoadImageBytes(loaded, bytes) == 1;
}

}  // namespace tessel
