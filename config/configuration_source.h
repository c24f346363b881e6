// Where the working configuration came from. A configuration the keyboard's own could not replace (a fallback)
// holds none of the keyboard's assignments or macros, so it must never be sent to the keyboard: sending it would
// overwrite everything stored there.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessel {

enum class ConfigurationSource : uint8_t {
    Keyboard,  // read from the keyboard (on arrival, or read again)
    File,      // loaded from a configuration file the user chose (restore)
    Default,   // the user reset the active profile's keys with Default
    Fallback,  // the default image, put in place because the keyboard's configuration could not be read
};

// A stable short English name for each source ("keyboard", "file", "default", "fallback"), the same in every
// language: other programs read it.
std::string_view ConfigurationSourceName(ConfigurationSource source);

}  // namespace tessel
