#include "profiles/backup_restore.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "config/applied_snapshot.h"
#include "config/image_file.h"
#include "profiles/profile_cache.h"

namespace tessel {

namespace {

// Loads the file into a set of its own, so that the working configuration changes only when loading succeeds.
bool LoadSeparately(const std::filesystem::path& path, ConfigurationSet& loaded) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && LoadImageBytes(loaded, bytes) == 1;
}

void Install(ConfigurationSet& working, ConfigurationSet&& loaded) {
    FreeKeyPaths(working);
    FreeMacros(working);
    FreeImage(working);
    working = std::move(loaded);
}

}  // namespace

int BackupConfiguration(ConfigSets& sets, const std::filesystem::path& path) {
    ConfigLock lock(sets.WorkingConfigLock);
    return SaveImageFile(sets, path, false);
}

RestoreResult RestoreConfiguration(ConfigSets& sets, DownloadContext& context, const std::filesystem::path& path,
                                   const std::filesystem::path& cachePath) {
    ConfigurationSet loaded;
    if (CheckImageFile(path, context.prompt, context.texts) != kImageFileWellFormed || !LoadSeparately(path, loaded)) {
        context.prompt.ShowMessage(context.texts.Text("MAIN_PROMPT_INPORT"));
        return RestoreResult::Refused;
    }
    ConfigLock lock(sets.WorkingConfigLock);
    Install(sets.WorkingConfig, std::move(loaded));
    SaveImageToProfileCache(sets, cachePath, false);
    const bool allProfiles = true;
    return BuildAppliedSnapshot(sets, context, allProfiles) == 1 ? RestoreResult::Restored : RestoreResult::NotSent;
}

}  // namespace tessel
