/*
 * Reads and toggles one key record's switch word in the working image. Both calls take
 * WorkingConfigLock before SwitchWord does the range checks, and the pointer it returns is used
 * only while that lock is held.
 */
#include "config/switch_flags.h"

#include <algorithm>

#include "config/key_button_map.h"

namespace tessel {

namespace {

// The word itself, under the caller's lock; null when there is none.
uint32_t* SwitchWord(ConfigSets& sets, int profile, std::size_t position) {
    // A negative profile passes this test and is clamped to block 0 below; one past the last block
    // gives null.
    if (!sets.WorkingConfig.image || position >= kKeyButtonCount || profile >= kProfileBlockCount) return nullptr;
    return &sets.WorkingConfig.image->Block(std::max(profile, 0))[position].switchFlag;
}

}  // namespace

std::optional<uint32_t> SwitchFlagOf(ConfigSets& sets, int profile, std::size_t position) {
    ConfigLock lock(sets.WorkingConfigLock);
    const uint32_t* word = SwitchWord(sets, profile, position);
    if (word == nullptr) return std::nullopt;
    return *word;
}

std::optional<uint32_t> ToggleSwitchFlag(ConfigSets& sets, int profile, std::size_t position) {
    ConfigLock lock(sets.WorkingConfigLock);
    uint32_t* word = SwitchWord(sets, profile, position);
    if (word == nullptr) return std::nullopt;
    *word = *word == 0 ? 1 : 0;
    return *word;
}

}  // namespace tessel
