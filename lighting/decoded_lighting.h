// The lighting state of the profile the window shows, decoded from its 42-byte lighting record. Decoding
// replaces every field except two, which a record only changes under a condition: the reactive multicolour flag
// (+18) is taken only for effect code 7 and a byte of 0 or 1, the trigger mode (+19) only for 0 or 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/device_constants.h"
#include "device/lighting_record.h"

namespace tessel {

// Palette list boxes: the single palette of effect 3, then lights 1..6 of effect 5.
inline constexpr std::size_t kPaletteBoxCount = 7;
inline constexpr std::size_t kSinglePaletteBox = 0;

using LightingRecordBytes = std::array<uint8_t, kLightingRecordSize>;

struct DecodedLighting {
    int effectCode = 0;
    int brightness = 0;
    int speed = 0;  // the keyboard's value, not the slider position
    int direction = 0;
    bool multicolour = false;
    // The primary colour (+5..+7), kept in the three copies the colour buttons show.
    Colour staticColour = 0;
    Colour reactiveColour = 0;
    Colour breathingColour = 0;
    // Box 0: the single palette (+10); boxes 1..6: lights 1..6 (+4..+9).
    std::array<int, kPaletteBoxCount> palette{};
    int reportRate = 0;  // values above 3 read as 3
    int gridColour = 0;  // values above 3 read as 0 (red)
    bool reactiveMulticolour = false;
    bool triggerSingleKey = false;
    bool triggerGrid = false;
    int userMode = 0;
    Colour second = 0;
    bool secondMulticolour = false;
    Colour third = 0;
    bool thirdMulticolour = false;

    bool operator==(const DecodedLighting&) const = default;
};

// Decodes record into state, field by field; the two conditional fields keep their value otherwise.
void DecodeLighting(std::span<const uint8_t, kLightingRecordSize> record, DecodedLighting& state);

// The record offset a palette box writes: box 0 at +10, boxes 1..6 at +4..+9.
std::size_t PaletteOffset(std::size_t box);

}  // namespace tessel
