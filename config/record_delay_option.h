// The macro editor's record-delay option (store measured delays, or 50 ms for every recorded step), kept in the
// application profile section under a value named by the current language's text of
// "MACRO_ACTION_RECORD_DELAY", so each language keeps its own setting.
#pragma once

#include "base/settings_store.h"
#include "base/text_source.h"

namespace tessel {

// True only when the stored value is "1"; a missing value reads as off.
bool ReadRecordDelayOption(const SettingsStore& store, const TextSource& texts);
// Stores "1" or "0". False when the store cannot be written.
bool WriteRecordDelayOption(SettingsStore& store, const TextSource& texts, bool on);

}  // namespace tessel
