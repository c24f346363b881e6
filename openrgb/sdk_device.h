// The device the SDK server describes, as plain records: what the controller data block carries, before it is
// put into bytes for one protocol version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::openrgb {

inline constexpr int32_t kDeviceTypeKeyboard = 5;
inline constexpr uint32_t kZoneTypeMatrix = 2;
inline constexpr uint32_t kNoLedInCell = 0xFFFFFFFF;  // an empty cell of a zone's matrix map

// Mode flag bits.
inline constexpr uint32_t kModeHasSpeed = 1u << 0;
inline constexpr uint32_t kModeHasDirectionLR = 1u << 1;
inline constexpr uint32_t kModeHasBrightness = 1u << 4;
inline constexpr uint32_t kModeHasPerLedColour = 1u << 5;
inline constexpr uint32_t kModeHasModeSpecificColour = 1u << 6;

// Directions and colour modes.
inline constexpr uint32_t kDirectionLeft = 0;
inline constexpr uint32_t kDirectionRight = 1;
inline constexpr uint32_t kColourModeNone = 0;
inline constexpr uint32_t kColourModePerLed = 1;
inline constexpr uint32_t kColourModeSpecific = 2;

// A colour as the protocol carries it: red in the low byte, then green, then blue.
using SdkColour = uint32_t;

struct SdkMode {
    std::string name;
    int32_t value = 0;  // the server's own number of the mode, echoed back by clients below version 6
    uint32_t flags = 0;
    uint32_t speedMin = 0, speedMax = 0;
    uint32_t brightnessMin = 0, brightnessMax = 0;
    uint32_t coloursMin = 0, coloursMax = 0;
    uint32_t speed = 0, brightness = 0, direction = 0, colourMode = kColourModeNone;
    std::vector<SdkColour> colours;
    bool operator==(const SdkMode&) const = default;
};

// One matrix zone over all the device's LEDs: map[row * width + column] is an LED index or kNoLedInCell.
struct SdkZone {
    std::string name;
    uint32_t height = 0, width = 0;
    std::vector<uint32_t> map;
    std::string displayName;  // version 6; empty: clients show the name
    bool operator==(const SdkZone&) const = default;
};

struct SdkLed {
    std::string name;
    uint32_t value = 0;  // the device's own number of the LED (sent below version 6)
    bool operator==(const SdkLed&) const = default;
};

struct SdkDevice {
    uint32_t id = 0;  // the unique id clients of version 6 name it by; a device that comes back gets a new one
    int32_t type = kDeviceTypeKeyboard;
    std::string name, vendor, description, version, serial, location;
    std::string displayName;  // version 6; empty: clients show the name
    std::vector<SdkMode> modes;
    int32_t activeMode = 0;
    SdkZone zone;  // holds every LED, in LED order
    std::vector<SdkLed> leds;
    std::vector<SdkColour> colours;  // one per LED
    bool operator==(const SdkDevice&) const = default;
};

// Whether the device keeps the invariants clients rely on without checking: a colour per LED, the active mode
// one of the modes, every map cell an LED or empty, the map's size its height times width.
bool IsConsistent(const SdkDevice& device);

}  // namespace tessel::openrgb
