// The functions a key record can name besides keys: media functions (with the consumer usage sent for each),
// the keyboard's own device functions, and the mouse actions the key editor offers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessel {

struct MediaFunction {
    uint16_t keyCode;     // the key whose name is shown
    const char* nameKey;  // language key of that name
    uint16_t usage;       // HID consumer usage sent to the keyboard
};

inline constexpr std::size_t kMediaFunctionCount = 18;
extern const std::array<MediaFunction, kMediaFunctionCount> MediaFunctionList;

// Index of the media function sending this usage; nothing when none does.
std::optional<int> MediaFunctionOfUsage(uint16_t usage);

inline constexpr int kDeviceFunctionCount = 11;
// Language key "FUNC_KEY_DESC1".."FUNC_KEY_DESC11" of device function 0..10; empty outside.
std::string DeviceFunctionNameKey(uint32_t index);

struct MouseAction {
    uint16_t keyCode;
    const char* nameKey;
};
// In the order the key editor offers them.
extern const std::array<MouseAction, 5> MouseActions;

}  // namespace tessel
