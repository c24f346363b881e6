// The fixed colours of the lighting panel: the lines of the palette list boxes (the keyboard receives the line,
// not the colour), the eight colour presets, and the rule of the red, green and blue number boxes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/lighting_record.h"

namespace tessel {

inline constexpr int kPresetCount = 8;  // presets 1..8

struct PresetColour {
    uint8_t red, green, blue;
    bool operator==(const PresetColour&) const = default;
};

// The colours of a palette box's lines (0x00BBGGRR): seven for box 0, eight for the light boxes 1..6.
std::span<const Colour> PaletteLines(std::size_t box);

// Preset 1..8; nothing for another number.
std::optional<PresetColour> PresetOf(int preset);

// A number box keeps its value within 0..255: text that reads as a decimal number of 256 or more becomes
// "255"; nothing means the text stays as typed (so the replacement does not start a further change).
std::optional<std::string> NumberBoxReplacement(std::string_view text);

}  // namespace tessel
