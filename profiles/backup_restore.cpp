/*
 * Writes the working configuration to a file, or replaces it with one read from a file and passes
 * it on to the cache and the keyboard. Both directions hold WorkingConfigLock while they touch the
 * shared sets.
 */
#include "profiles/backup_restore.h"

#include "config/applied_snapshot.h"
#include "config/image_file.h"
#include "profiles/profile_cache.h"

namespace tessel {

namespace {

// The caller must hold WorkingConfigLock, since the old contents are freed before the new ones
// move in.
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
    // Loading into a local set, before the lock is taken, keeps the working configuration intact
    // when either test fails.
    if (CheckImageFile(path, context.prompt, context.texts) != kImageFileWellFormed || !LoadImageFileApart(path, loaded)) {
        context.prompt.ShowMessage(context.texts.Text("MAIN_PROMPT_INPORT"));
        return RestoreResult::Refused;
    }
    ConfigLock lock(sets.WorkingConfigLock);
    Install(sets.WorkingConfig, std::move(loaded));
    sets.WorkingSource.store(ConfigurationSource::File);
    SaveImageToProfileCache(sets, cachePath, false);
    const bool allProfiles = true;
    return BuildAppliedSnapshot(sets, context, allProfiles) == 1 ? RestoreResult::Restored : RestoreResult::NotSent;
}

}  // namespace tessel
