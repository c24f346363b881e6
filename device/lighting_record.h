// The keyboard's lighting record (42 bytes per profile in its lighting area) and what the program reads of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/device_constants.h"

namespace tessel {

// Byte offsets within a lighting record.
inline constexpr std::size_t kLightEffect = 0;
inline constexpr std::size_t kLightBrightness = 1;   // 0..5
inline constexpr std::size_t kLightSpeed = 2;        // 0..5, the keyboard's value
inline constexpr std::size_t kLightDirection = 3;    // 0xFF or 0
inline constexpr std::size_t kLightMulticolour = 4;  // multicolour flag of the primary colour
inline constexpr std::size_t kLightPrimary = 5;      // red, green, blue
inline constexpr std::size_t kLightSinglePalette = 10;
inline constexpr std::size_t kLightReportRate = 15;  // USB report rate index 0..3
inline constexpr std::size_t kLightGridColour = 17;  // 0..3: red, yellow, green, blue
inline constexpr std::size_t kLightReactiveMulticolour = 18;
inline constexpr std::size_t kLightTriggerMode = 19;  // 0 single key, 1 grid
inline constexpr std::size_t kLightUserMode = 23;     // per-key colour bank 0..3
inline constexpr std::size_t kLightSecond = 25;       // red, green, blue, then its multicolour flag
inline constexpr std::size_t kLightThird = 30;        // red, green, blue, then its multicolour flag

inline constexpr int kMaxReportRateIndex = 3;
inline constexpr int kMaxGridColour = 3;

// 0x00BBGGRR: red in the low byte.
using Colour = uint32_t;
Colour ColourFromBytes(uint8_t red, uint8_t green, uint8_t blue);

struct LightingState {
    int effect = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    bool multicolour = false;
    Colour primary = 0;
    Colour second = 0;
    bool secondMulticolour = false;
    Colour third = 0;
    bool thirdMulticolour = false;
    int reportRate = 0;  // values above 3 read as 3
    int gridColour = 0;
    int triggerMode = 0;
    int userMode = 0;
};

LightingState DecodeLightingRecord(std::span<const uint8_t, kLightingRecordSize> record);

class DeviceLink;

// Stores the USB report rate index 0..3 in the lighting record of profile 0..2 (one update: begin, the byte at
// profile x 42 + 15, end). Returns a device result code; kResultBadProfile for a value out of range, nothing sent.
int WriteReportRate(DeviceLink& link, int profile, int rate);

}  // namespace tessel
