/*
 * Turns the applied configuration into keyboard bytes and sends them as one update.
 * DownloadKeysAndMacros builds the macro area and the key blocks completely before BeginUpdate, so
 * an early return never leaves an update open. TranslateProfileBlock makes each block by looking
 * up a position's default key in the profile's records. The lock is held until the function
 * returns, which keeps the snapshot steady from the size check to the last write.
 */
#include "config/key_download.h"

#include <vector>

#include "config/active_profile.h"
#include "config/configuration_set.h"
#include "config/key_codes.h"
#include "config/macro_area.h"
#include "device/command_set.h"

namespace tessel {

KeyMatrix TranslateProfileBlock(std::span<const KeyRecord, kRecordsPerBlock> block, std::span<const MacroRecord> macros,
                                const KeyMatrix& defaultMatrix) {
    // Positions whose default entry stands for no key are skipped below, so they keep the default
    // copied here.
    KeyMatrix entries = defaultMatrix;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const uint16_t code = KeyCodeOfEntry(defaultMatrix[k]);
        if (code == kNoKey) continue;
        const KeyRecord& record = block[static_cast<std::size_t>(RecordIndexOf(code))];
        // The keyboard entry names a macro by list position while the record holds its id, hence
        // the lookup. EntryOfRecord ignores the position for other kinds, so 0 will do.
        const int macroPosition =
            record.kind == KindMacro ? FindMacroIndex(macros, static_cast<uint16_t>(record.value)) : 0;
        entries[k] = EntryOfRecord(record, defaultMatrix[k], macroPosition);
    }
    return entries;
}

int DownloadKeysAndMacros(ConfigSets& sets, DownloadContext& context, bool allProfiles) {
    const ConfigLock lock(sets.AppliedConfigLock);
    const ConfigurationSet& snapshot = sets.AppliedConfig;
    if (!snapshot.image) return 0;

    const MacroAreaSize sizes = MacroAreaSizes(snapshot.macros);
    const uint32_t capacity = context.app.macroCapacity.load();
    if (sizes.withoutNames > capacity) {
        context.prompt.ShowMessage(context.texts.Text("EXTRA_MACRO_TOO_LONG"));
        return 0;
    }
    const bool withNames = sizes.withNames <= capacity;
    // The size must match the withNames flag passed to BuildMacroArea.
    std::vector<uint8_t> area(withNames ? sizes.withNames : sizes.withoutNames);
    if (!BuildMacroArea(snapshot.macros, area, withNames)) return 0;

    std::vector<int> profiles;
    if (allProfiles) {
        // Each number selects both the snapshot block to translate and the keyboard profile to
        // write.
        profiles = {0, 1, 2};
    } else {
        const int active = GetActiveProfile(context.link, context.app);
        if (active < 0) return 0;  // no keyboard to ask: nothing is sent
        profiles = {active};
    }
    std::vector<std::array<uint8_t, kKeyBlockSize>> blocks;
    for (const int p : profiles) {
        blocks.push_back(
            KeyMatrixToBytes(TranslateProfileBlock(snapshot.image->Block(p), snapshot.macros, context.defaultMatrix)));
    }

    BeginUpdate(context.link);
    WriteMacroArea(context.link, area);  // its result does not decide the outcome
    int lastResult = kResultNoKeyboard;
    for (std::size_t i = 0; i < profiles.size(); ++i) lastResult = WriteKeyBlock(context.link, blocks[i], profiles[i]);
    EndUpdate(context.link);

    if (!withNames) context.prompt.ShowMessage(context.texts.Text("EXTRA_PROFILE_SPACE_TIGHT"));
    return lastResult == kResultDone ? 1 : 0;
}

}  // namespace tessel
