// What a remapped key does, named the way tesselctl names it: the full name (the key's or media function's
// English name, "macro <name>", "device function 3") and a short name that fits on a key of the keyboard map
// ("B", "Mute", "LMB", "M3"). The names are fixed English, like the names of config_names.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "config/configuration_image.h"

namespace tessel {

struct KeyFunctionName {
    std::string shortName;
    std::string fullName;
};

// The names of what a key record does; nothing for a default record (the key does what it says). macros are the
// configuration's macros, for a macro's name.
std::optional<KeyFunctionName> NameKeyFunction(const KeyRecord& record, std::span<const MacroRecord> macros);

// The short form of a key's name: a known abbreviation ("Left button" is "LMB", "Volume up" "Vol+"), the name
// itself when it is short, else its first letters.
std::string ShortKeyName(const std::string& name);

}  // namespace tessel
