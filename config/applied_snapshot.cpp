/*
 * Copies the working configuration into the applied set and hands that copy to the download,
 * holding both locks until the download returns.
 */
#include "config/applied_snapshot.h"

#include <new>

namespace tessel {

bool TakeAppliedSnapshot(ConfigSets& sets) {
    const BothConfigLocks locks(sets);
    ConfigurationSet& working = sets.WorkingConfig;
    ConfigurationSet& snapshot = sets.AppliedConfig;
    snapshot.stringArea.clear();
    snapshot.keyPathTotal = 0;
    FreeMacros(snapshot);
    FreeImage(snapshot);
    if (!working.image || !FitsImageHeader(working)) return false;
    try {
        const auto areaSize = static_cast<uint32_t>(working.keyPathTotal);
        // Packing writes string offsets into the working key table, so it has to precede the image
        // copy, which would otherwise carry stale offsets.
        std::vector<uint8_t> area = PackKeyPaths(working.image->keyTable, working.keyPaths, areaSize);
        auto image = std::make_unique<ConfigImage>(*working.image);
        FillImageHeader(*image, working.MacroCount(), areaSize, 0);
        // Copying the macros can throw; the image goes in afterwards, so a failed snapshot stays
        // without one.
        snapshot.macros = working.macros;
        snapshot.image = std::move(image);
        snapshot.stringArea = std::move(area);
        snapshot.keyPathTotal = working.keyPathTotal;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int BuildAppliedSnapshot(ConfigSets& sets, DownloadContext& context, bool allProfiles) {
    const BothConfigLocks locks(sets);
    if (!TakeAppliedSnapshot(sets)) return 0;
    return DownloadKeysAndMacros(sets, context, allProfiles);
}

}  // namespace tessel
