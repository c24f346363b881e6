// The value formats of the light-mode files: colours as "red,green,blue", key colours as
// "red,green,blue,flag", mode and tool numbers as decimal text. Parsing is bounded: a number that is missing,
// malformed or out of range takes its default, so no stored text can yield a colour outside 0x00BBGGRR or a
// mode outside 0..3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessel {

inline constexpr int kUserModeCount = 4;          // user light modes 0..3 per profile
inline constexpr int kLightModeProfileCount = 3;  // on-board profiles 0..2

// Colour reference: red in bits 0..7, green in 8..15, blue in 16..23.
constexpr uint32_t MakeColourRef(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

struct KeyColour {
    uint32_t colour = MakeColourRef(255, 0, 0);  // a key never painted is red
    int flag = 1;                                // 0 or 1: painted with the base colour
    bool operator==(const KeyColour&) const = default;
};

// "r,g,b" to a colour reference; each number that does not parse or lies outside 0..255 takes the default's.
uint32_t ParseColourValue(std::string_view text, uint32_t defaultColour);
// "r,g,b,flag"; colour numbers as above with the defaults 255, 0, 0; the flag is 1 for any non-zero number and
// 1 when it does not parse.
KeyColour ParseKeyColourValue(std::string_view text);
// The leading decimal number; defaultValue when there is none.
int ParseNumberValue(std::string_view text, int defaultValue);
// A mode number 0..3; 0 for anything else.
int ParseModeValue(std::string_view text);

std::string FormatColourValue(uint32_t colour);               // "r,g,b"
std::string FormatKeyColourValue(uint32_t colour, int flag);  // "r,g,b,flag", flag written as given

}  // namespace tessel
