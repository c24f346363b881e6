// The interface language: the one stored in the settings, or, until one is stored, the system's.
#pragma once

#include <cstdint>

#include "base/settings_store.h"

namespace tessel {

// The stored language id ("dwLanguageId" in the own key). A stored non-zero id is the result as it stands, even
// one without a language file. For 0, missing or not a number, the system language mapped through the
// system-language table is used, and stored when it is one of the shipped languages; otherwise English is stored
// and used. Nothing is cached: every call reads the store.
uint32_t GetLanguageId(SettingsStore& store, uint32_t systemLanguageId);
uint32_t GetLanguageId(SettingsStore& store);  // with SystemLanguageId()

// The index 0..3 of GetLanguageId's result; 0 when it is none of the shipped languages.
int GetLanguageIndex(SettingsStore& store, uint32_t systemLanguageId);
int GetLanguageIndex(SettingsStore& store);  // with SystemLanguageId()

}  // namespace tessel
