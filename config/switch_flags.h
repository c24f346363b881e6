// The switch-mode words of the keys: one 32-bit word per key record, which the key buttons' switch mode
// toggles. A key button's word is the one of the record whose index is the button's position in KeyButtonMap
// (0..103), not the key's own record: configuration files keep the words in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "config/config_locks.h"

namespace tessel {

// The word of the key button at position (0..103) in the profile's block (block 0 while the profile is
// unknown). Takes WorkingConfigLock. Nothing when there is no working image or the position is out of range.
std::optional<uint32_t> SwitchFlagOf(ConfigSets& sets, int profile, std::size_t position);

// Toggles that word: 0 becomes 1, anything else 0. Takes WorkingConfigLock. Returns the new word; nothing, with
// nothing changed, when there is no working image or the position is out of range.
std::optional<uint32_t> ToggleSwitchFlag(ConfigSets& sets, int profile, std::size_t position);

}  // namespace tessel
