#include "config/record_delay_option.h"

namespace tessel {

namespace {

// The language key whose text names the stored value.
constexpr const char* kRecordDelayValueKey = "MACRO_ACTION_RECORD_DELAY";

}  // namespace

bool ReadRecordDelayOption(const SettingsStore& store, const TextSource& texts) {
    return ReadProfileFlag(store, texts.Text(kRecordDelayValueKey));
}

bool WriteRecordDelayOption(SettingsStore& store, const TextSource& texts, bool on) {
    return WriteProfileFlag(store, texts.Text(kRecordDelayValueKey), on ? 1 : 0);
}

}  // namespace tessel
