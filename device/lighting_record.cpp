/*
 * Decodes a profile's lighting record into a LightingState and writes a single field of it, the
 * report rate, back to the keyboard. Decoding only reads the bytes it is given, while the write
 * goes through the link as an update of its own.
 */
#include "device/lighting_record.h"

#include <algorithm>

#include "device/command_set.h"

namespace tessel {

Colour ColourFromBytes(uint8_t red, uint8_t green, uint8_t blue) {
    // Red 0x12, green 0x34 and blue 0x56 give 0x00563412.
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}

namespace {

Colour ColourAt(std::span<const uint8_t, kLightingRecordSize> r, std::size_t at) {
    return ColourFromBytes(r[at], r[at + 1], r[at + 2]);
}

}  // namespace

LightingState DecodeLightingRecord(std::span<const uint8_t, kLightingRecordSize> r) {
    LightingState s;
    s.effect = r[kLightEffect];
    s.brightness = r[kLightBrightness];
    s.speed = r[kLightSpeed];
    s.direction = r[kLightDirection];
    s.multicolour = r[kLightMulticolour] != 0;
    s.primary = ColourAt(r, kLightPrimary);
    s.second = ColourAt(r, kLightSecond);
    s.secondMulticolour = r[kLightSecond + 3] != 0;
    s.third = ColourAt(r, kLightThird);
    s.thirdMulticolour = r[kLightThird + 3] != 0;
    s.reportRate = std::min<int>(r[kLightReportRate], kMaxReportRateIndex);
    // Unlike the report rate, where 7 is capped to 3, a grid colour of 7 falls back to 0.
    s.gridColour = r[kLightGridColour] <= kMaxGridColour ? r[kLightGridColour] : 0;  // unknown: red
    s.triggerMode = r[kLightTriggerMode];
    s.userMode = r[kLightUserMode];
    return s;
}

int WriteReportRate(DeviceLink& link, int profile, int rate) {
    if (profile < 0 || profile >= kProfileCount || rate < 0 || rate > kMaxReportRateIndex) return kResultBadProfile;
    const uint8_t value = static_cast<uint8_t>(rate);
    // Profile 2 gives 2 x 42 + 15 = 99.
    const auto address = static_cast<uint16_t>(profile * kLightingRecordSize + kLightReportRate);
    const int begun = BeginUpdate(link);
    if (begun != kResultDone) return begun;
    const int written = WriteLighting(link, std::span<const uint8_t>(&value, 1), address);
    // Sent even after a failed write, since the update is already open; the write's error then
    // takes precedence over this result.
    const int ended = EndUpdate(link);
    return written != kResultDone ? written : ended;
}

}  // namespace tessel
