// The keyboard as the running program shows it to its observers: one plain record, and the names of the fields
// that differ between two of them (the D-Bus property names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

struct KeyboardState {
    bool present = false;
    int activeProfile = -1;   // 0..2, -1 while unknown or absent
    uint32_t reportRate = 0;  // Hz of the active profile, 0 while unknown
    std::string effect;       // the active profile's effect by its English name, empty while unknown
    int brightness = 0;
    int speed = 0;
    std::string colour;  // "#RRGGBB", empty while unknown
    bool busy = false;
    std::string configurationSource;  // ConfigurationSourceName of the working configuration
    std::string gKeyBank = "A";       // "A" or "B"
    bool openRgbServer = false;       // the OpenRGB SDK server listens
    uint32_t openRgbPort = 0;         // the port it listens on, or would
};

// The property names of the fields in which after differs from before, in a fixed order.
std::vector<std::string> ChangedProperties(const KeyboardState& before, const KeyboardState& after);

}  // namespace tessel
