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

// A copy of the stored matrix, taken under the store's lock; nothing while it has never been read.
std::optional<KeyMatrix> StoredMatrix(DefaultMatrixStore& store) {
    std::lock_guard lock(store.mutex);
    if (!store.known) return std::nullopt;
    return KeyMatrixFromBytes(store.entries);
}

// The active profile's configuration, read from the keyboard into the cache file and loaded from there into a
// set of its own; false when no profile is active, the read fails or the file does not load.
bool ReadKeyboardApart(ConfigurationReadContext& context, const KeyMatrix& matrix, ConfigurationSet& loaded) {
    if (GetActiveProfile(context.link, context.app) < 0) return false;
    KeyboardReadContext read{context.link, context.app, matrix, context.texts};
    return BuildImageFileFromKeyboard(read, context.cachePath) != 0 && LoadImageFileApart(context.cachePath, loaded);
}

// Under WorkingConfigLock.
void InstallWorkingSet(ConfigSets& sets, ConfigurationSet&& loaded) {
    FreeWorkingImage(sets.WorkingConfig);
    sets.WorkingConfig = std::move(loaded);
    sets.WorkingSource.store(ConfigurationSource::Keyboard);
}

}  // namespace

std::optional<KeyMatrix> KnownDefaultMatrix(DeviceLink& link, DefaultMatrixStore& store) {
    if (std::optional<KeyMatrix> matrix = StoredMatrix(store)) return matrix;
    if (!RefreshDefaultMatrix(link, store)) return std::nullopt;
    return StoredMatrix(store);
}

int LoadProfileFromKeyboard(ProfileLoadContext& context, bool keepApply) {
    EnsureUserDataFolder(context.userFiles);
    // Asked whatever else fails: the window marks the active profile's button from it.
    const int active = GetActiveProfile(context.link, context.app);
    ConfigurationReadContext read{context.sets,  context.link,
                                  context.app,   context.defaultMatrix,
                                  context.texts, GetProfileCachePath(context.userFiles.folder, 0)};
    // The matrix the keyboard gave on arrival: a read that failed then is not repeated here.
    const std::optional<KeyMatrix> matrix = StoredMatrix(context.defaultMatrix);
    ConfigurationSet loaded;
    const bool readDone = active >= 0 && matrix && ReadKeyboardApart(read, *matrix, loaded);
    {
        ConfigLock lock(context.sets.WorkingConfigLock);
        if (readDone) {
            InstallWorkingSet(context.sets, std::move(loaded));
        } else {
            FreeWorkingImage(context.sets.WorkingConfig);
            CreateDefaultImage(context.sets);
            context.sets.WorkingSource.store(ConfigurationSource::Fallback);
        }
        RefreshKeyButtons(context.sets, std::max(active, 0), context.gKeyBankB, context.keys, context.texts);
    }
    if (!keepApply) context.keys.SetChangesPending(false);
    return readDone ? 1 : 0;
}

bool ReadConfigurationAgain(ConfigurationReadContext& context) {
    const std::optional<KeyMatrix> matrix = KnownDefaultMatrix(context.link, context.defaultMatrix);
    ConfigurationSet loaded;
    if (!matrix || !ReadKeyboardApart(context, *matrix, loaded)) return false;
    ConfigLock lock(context.sets.WorkingConfigLock);
    InstallWorkingSet(context.sets, std::move(loaded));
    return true;
}

}  // namespace tessel
