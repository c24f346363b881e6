/*
 * Settles the interface language from the stored id, and on first use stores the one it derives
 * from the system, so later changes of the system language have no effect.
 */
#include "base/language_choice.h"

#include "base/language_table.h"
#include "base/settings_names.h"
#include "base/system_language.h"

namespace tessel {

uint32_t GetLanguageId(SettingsStore& store, uint32_t systemLanguageId) {
    const uint32_t stored = ReadRegistryNumber(store, names::kLanguageIdValue, 0);
    if (stored != 0) {
        return stored;
    }
    // For example, 3081 maps to 1033 and is kept; 1031 has no row, stays 1031, has no index and
    // becomes English.
    uint32_t chosen = MapSystemLanguage(systemLanguageId);
    if (LanguageIndexOfId(chosen) < 0) {
        chosen = kEnglishLanguageId;
    }
    WriteRegistryNumber(store, names::kLanguageIdValue, chosen);
    return chosen;
}

uint32_t GetLanguageId(SettingsStore& store) { return GetLanguageId(store, SystemLanguageId()); }

int GetLanguageIndex(SettingsStore& store, uint32_t systemLanguageId) {
    const int index = LanguageIndexOfId(GetLanguageId(store, systemLanguageId));
    return index < 0 ? 0 : index;
}

int GetLanguageIndex(SettingsStore& store) { return GetLanguageIndex(store, SystemLanguageId()); }

}  // namespace tessel
