#include "profiles/apply_changes.h"

#include <optional>

#include "config/applied_snapshot.h"
#include "config/key_entry.h"
#include "profiles/profile_cache.h"

namespace tessel {

namespace {

// A copy of the stored matrix, taken under the store's lock; nothing while it has never been read.
std::optional<KeyMatrix> StoredMatrix(DefaultMatrixStore& store) {
    std::lock_guard lock(store.mutex);
    if (!store.known) return std::nullopt;
    return KeyMatrixFromBytes(store.entries);
}

// The matrix to translate against. An unknown one is read from the keyboard again: an Apply is where a user
// retries after the read failed on arrival.
std::optional<KeyMatrix> KnownDefaultMatrix(DeviceLink& link, DefaultMatrixStore& store) {
    if (std::optional<KeyMatrix> matrix = StoredMatrix(store)) return matrix;
    if (!RefreshDefaultMatrix(link, store)) return std::nullopt;
    return StoredMatrix(store);
}

}  // namespace

bool ApplyPendingChanges(ApplyContext& context) {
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
