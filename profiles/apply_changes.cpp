#include "profiles/apply_changes.h"

#include <optional>

#include "config/applied_snapshot.h"
#include "config/key_entry.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_loading.h"

namespace tessel {

namespace {

// A fallback holds none of the keyboard's assignments or macros: it is never sent. The keyboard is read again
// in its place; when that fails the user is told and nothing is sent.
bool ReadFallbackAgain(ApplyContext& context) {
    ConfigurationReadContext read{context.sets,          context.link,  context.app,
                                  context.defaultMatrix, context.texts, context.cachePath};
    if (ReadConfigurationAgain(read)) return true;
    context.prompt.ShowMessage(context.texts.Text("MAIN_CONFIG_NOT_READ_PROMPT"));
    return false;
}

}  // namespace

bool ApplyPendingChanges(ApplyContext& context) {
    if (context.sets.WorkingSource.load() == ConfigurationSource::Fallback) return ReadFallbackAgain(context);
    const std::optional<KeyMatrix> matrix = KnownDefaultMatrix(context.link, context.defaultMatrix);
    if (!matrix) {
        context.prompt.ShowMessage(context.texts.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
        return false;
    }
    DownloadContext download{context.link, context.app, *matrix, context.prompt, context.texts};
    const ConfigLock lock(context.sets.WorkingConfigLock);
    const bool saved = SaveImageToProfileCache(context.sets, context.cachePath, false) == 1;
    const bool allProfiles = false;  // the active profile's key block only
    const bool sent = BuildAppliedSnapshot(context.sets, download, allProfiles) == 1;
    return saved && sent;
}

RestoreResult RestoreFromFile(ApplyContext& context, const std::filesystem::path& file) {
    const std::optional<KeyMatrix> matrix = KnownDefaultMatrix(context.link, context.defaultMatrix);
    if (!matrix) {
        context.prompt.ShowMessage(context.texts.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
        return RestoreResult::Refused;
    }
    DownloadContext download{context.link, context.app, *matrix, context.prompt, context.texts};
    return RestoreConfiguration(context.sets, download, file, context.cachePath);
}

}  // namespace tessel
