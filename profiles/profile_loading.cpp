#include "profiles/profile_loading.h"

#include <algorithm>

#include "config/active_profile.h"
#include "config/image_file.h"
#include "config/key_tooltips.h"
#include "profiles/keyboard_backup.h"
#include "profiles/profile_cache.h"

namespace tessel {

namespace {

void FreeWorkingImage(ConfigurationSet& set) {
    FreeKeyPaths(set);
    FreeMacros(set);
    FreeImage(set);
}

// Reads the keyboard into the cache file; false when the matrix is unknown or the read fails.
bool ReadKeyboardIntoCache(ProfileLoadContext& context, const std::filesystem::path& cachePath) {
    KeyMatrix matrix{};
    {
        std::lock_guard lock(context.defaultMatrix.mutex);
        if (!context.defaultMatrix.known) return false;
        matrix = KeyMatrixFromBytes(context.defaultMatrix.entries);
    }
    KeyboardReadContext read{context.link, context.app, matrix, context.texts};
    return BuildImageFileFromKeyboard(read, cachePath) != 0;
}

}  // namespace

int LoadProfileFromKeyboard(ProfileLoadContext& context, bool keepApply) {
    EnsureUserDataFolder(context.userFiles);
    const int active = GetActiveProfile(context.link, context.app);
    const std::filesystem::path cachePath = GetProfileCachePath(context.userFiles.folder, std::max(active, 0));
    const bool read = active >= 0 && ReadKeyboardIntoCache(context, cachePath);

    int loaded = 0;
    {
        ConfigLock lock(context.sets.WorkingConfigLock);
        FreeWorkingImage(context.sets.WorkingConfig);
        if (read) loaded = LoadImageFile(context.sets, cachePath) != 0 ? 1 : 0;
        if (loaded == 0) CreateDefaultImage(context.sets);
        RefreshKeyButtons(context.sets, std::max(active, 0), context.gKeyBankB, context.keys, context.texts);
    }
    if (!keepApply) context.keys.SetChangesPending(false);
    return loaded;
}

}  // namespace tessel
