// The largest configuration the keyboard takes, as the Apply, restore and window benchmarks send it: every key
// record assigned, and macros that fill the keyboard's macro area with their names.
#pragma once

#include <cstdint>
#include <span>

#include "config/configuration_set.h"

namespace tessel::bench {

// Assigns each record in turn a key, a macro (1..macroCount), a media function, a device function and disabled.
// A different shift gives every record a kind other than the one it had: each record changes.
void AssignEveryKeyRecord(std::span<KeyRecord> records, int macroCount, int shift = 0);

// Macros of a hundred steps while they fit capacity bytes with their names, then one last macro with as many steps
// as still fit.
void FillMacroArea(ConfigurationSet& set, uint32_t capacity);

}  // namespace tessel::bench
