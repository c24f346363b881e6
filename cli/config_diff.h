// What differs between two configurations, in words, one line per key record and per macro: what each key does
// (its kind, the key, macro, program, text, media or device function it names, its switch flag) and each
// macro's name, play count and steps. Key records are named by key, macros by id.
#pragma once

#include <string>
#include <vector>

#include "config/configuration_set.h"

namespace tessel::cli {

struct DiffSide {
    const ConfigurationSet& set;
    std::string label;  // how the lines name this side ("backup.fwc", "keyboard")
};

// The lines, empty when the two agree. Blocks 0..blockCount-1 are compared (the keyboard has only the three of
// its profiles).
std::vector<std::string> DiffConfigurations(const DiffSide& a, const DiffSide& b, int blockCount);

}  // namespace tessel::cli
