/*
 * Builds a fixed block of default lighting and sends it to one profile's record in a single
 * update. The block is shorter than a record, so the record's last seven bytes keep what the
 * keyboard holds.
 */
#include "lighting/default_lighting.h"

#include <algorithm>

#include "device/command_set.h"
#include "device/lighting_record.h"

namespace tessel {

namespace {

constexpr uint8_t kDefaultEffectCode = 2;
constexpr uint8_t kDefaultBrightness = 4;
constexpr uint8_t kDefaultSpeed = 2;
constexpr uint8_t kDefaultDirection = 0;
constexpr uint8_t kDefaultColourByte = 7;  // bytes 4..9: the multicolour flag and the primary colour
constexpr std::size_t kLastColourByte = 9;

}  // namespace

std::array<uint8_t, kDefaultLightingSize> DefaultLightingBytes() {
    std::array<uint8_t, kDefaultLightingSize> bytes{};
    bytes[kLightEffect] = kDefaultEffectCode;
    bytes[kLightBrightness] = kDefaultBrightness;
    bytes[kLightSpeed] = kDefaultSpeed;
    bytes[kLightDirection] = kDefaultDirection;
    // The end is exclusive, hence the + 1. Since lights 1..6 share these bytes, their palettes
    // also become 7, while the single palette at +10 stays 0.
    std::fill(bytes.begin() + kLightMulticolour, bytes.begin() + kLastColourByte + 1, kDefaultColourByte);
    return bytes;
}

int WriteDefaultLighting(DeviceLink& link, int profile) {
    if (profile < 0 || profile >= kProfileCount) return kResultBadProfile;
    const std::array<uint8_t, kDefaultLightingSize> bytes = DefaultLightingBytes();
    const int begun = BeginUpdate(link);
    if (begun != kResultDone) return begun;
    // Profile 2 starts at 2 x 42 = 84, so bytes 84..118 are written.
    const int written = WriteLighting(link, bytes, static_cast<uint16_t>(profile * kLightingRecordSize));
    const int ended = EndUpdate(link);
    // The update is ended even after a failed write, and the write's error then takes precedence
    // over the result of ending.
    return written != kResultDone ? written : ended;
}

}  // namespace tessel
