#include "lighting/lighting_palettes.h"

#include <cctype>

#include "lighting/decoded_lighting.h"

namespace tessel {

namespace {

// Effect 3's single palette: white, magenta, red, blue, yellow, cyan, green.
constexpr std::array<Colour, 7> kSinglePalette{0xFFFFFF, 0xFF00FF, 0x0000FF, 0xFF0000, 0x00FFFF, 0xFFFF00, 0x00FF00};
// The palettes of effect 5's lights 1..6: black, white, red, magenta, yellow, blue, green, cyan.
constexpr std::array<Colour, 8> kLightPalette{0x000000, 0xFFFFFF, 0x0000FF, 0xFF00FF,
                                              0x00FFFF, 0xFF0000, 0x00FF00, 0xFFFF00};

// Presets 1..8 as red, green, blue.
constexpr std::array<PresetColour, kPresetCount> kPresets{{
    {235, 99, 30},
    {255, 0, 0},
    {0, 126, 255},
    {90, 255, 0},
    {234, 255, 0},
    {255, 192, 0},
    {255, 0, 180},
    {174, 0, 255},
}};

constexpr long kNumberBoxLimit = 256;  // the first value a number box does not keep
constexpr const char* kNumberBoxMaximum = "255";
constexpr std::size_t kNumberBoxTextLimit = 260;  // characters read from a box

}  // namespace

std::span<const Colour> PaletteLines(std::size_t box) {
    if (box == kSinglePaletteBox) return kSinglePalette;
    if (box < kPaletteBoxCount) return kLightPalette;
    return {};
}

std::optional<PresetColour> PresetOf(int preset) {
    if (preset < 1 || preset > kPresetCount) return std::nullopt;
    return kPresets[static_cast<std::size_t>(preset - 1)];
}

std::optional<std::string> NumberBoxReplacement(std::string_view text) {
    text = text.substr(0, kNumberBoxTextLimit);
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    long value = 0;
    bool digits = false;
    // Stops counting once the value is past the limit, so a long run of digits cannot overflow.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        digits = true;
        if (value < kNumberBoxLimit) value = value * 10 + (text[at] - '0');
    }
    if (digits && value >= kNumberBoxLimit) return std::string(kNumberBoxMaximum);
    return std::nullopt;
}

}  // namespace tessel
