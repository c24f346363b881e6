/*
 * Converts between numbers and the comma-separated text of lighting entries, without touching a
 * file. ReadInt takes one number and ReadIntList a row of them, leaving unset what it does not
 * reach; the parse functions then fill each unset part with a default. Parsing therefore has no
 * failure result, and text after the last expected number is ignored.
 */
#include "profiles/light_mode_values.h"

#include <array>
#include <climits>
#include <optional>

namespace tessel {
namespace {

constexpr int kMaxColourComponent = 255;

// A colour holds red in its lowest byte, then green, then blue: 0x030201 is red 1, green 2, blue
// 3.
int RedOf(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
int GreenOf(uint32_t colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int BlueOf(uint32_t colour) { return static_cast<int>((colour >> 16) & 0xFF); }

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
}

// A decimal integer at pos (blanks before it allowed, optional sign), saturated to the int range.
std::optional<int> ReadInt(std::string_view text, size_t& pos) {
    SkipBlanks(text, pos);
    // Works on a copy so that a failed read leaves pos before the sign, with only the blanks
    // skipped.
    size_t cursor = pos;
    bool negative = false;
    if (cursor < text.size() && (text[cursor] == '+' || text[cursor] == '-')) {
        negative = text[cursor] == '-';
        ++cursor;
    }
    const size_t digitsStart = cursor;
    long long magnitude = 0;
    while (cursor < text.size() && text[cursor] >= '0' && text[cursor] <= '9') {
        // Growth stops once the value exceeds INT_MAX, so long long cannot overflow however many
        // digits follow. The remaining digits are still passed over, so that pos ends after the
        // whole number.
        if (magnitude <= INT_MAX) {
            magnitude = magnitude * 10 + (text[cursor] - '0');
        }
        ++cursor;
    }
    // A sign without digits is not a number.
    if (cursor == digitsStart) {
        return std::nullopt;
    }
    pos = cursor;
    if (negative) {
        // -2147483648 also takes this path, and INT_MIN is its exact value.
        return magnitude > INT_MAX ? INT_MIN : static_cast<int>(-magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// Up to N comma-separated integers, as a scan with "%d,%d,..." reads them: it stops at the first one that does
// not parse, and the ones after it stay unset.
template <size_t N>
std::array<std::optional<int>, N> ReadIntList(std::string_view text) {
    std::array<std::optional<int>, N> numbers{};
    size_t pos = 0;
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) {
            SkipBlanks(text, pos);
            if (pos >= text.size() || text[pos] != ',') {
                break;
            }
            ++pos;
        }
        numbers[i] = ReadInt(text, pos);
        // For "10,,30" the first number is 10, the second fails and the third is never read, so
        // both stay unset.
        if (!numbers[i]) {
            break;
        }
    }
    return numbers;
}

int ComponentOr(const std::optional<int>& number, int defaultValue) {
    // A component out of range is replaced, not clamped: 300 gives the default, not 255.
    return number && *number >= 0 && *number <= kMaxColourComponent ? *number : defaultValue;
}

}  // namespace

uint32_t ParseColourValue(std::string_view text, uint32_t defaultColour) {
    const auto numbers = ReadIntList<3>(text);
    // Each component falls back alone: "10,300,30" with default 0 gives 10, 0, 30.
    return MakeColourRef(ComponentOr(numbers[0], RedOf(defaultColour)), ComponentOr(numbers[1], GreenOf(defaultColour)),
                         ComponentOr(numbers[2], BlueOf(defaultColour)));
}

KeyColour ParseKeyColourValue(std::string_view text) {
    const KeyColour defaults;
    const auto numbers = ReadIntList<4>(text);
    KeyColour result;
    result.colour = MakeColourRef(ComponentOr(numbers[0], RedOf(defaults.colour)),
                                  ComponentOr(numbers[1], GreenOf(defaults.colour)),
                                  ComponentOr(numbers[2], BlueOf(defaults.colour)));
    // The flag is reached only when three numbers come before it, so "10,20" takes both blue and
    // flag from the defaults.
    result.flag = numbers[3] ? (*numbers[3] != 0 ? 1 : 0) : defaults.flag;
    return result;
}

int ParseNumberValue(std::string_view text, int defaultValue) {
    size_t pos = 0;
    // Text after the number is ignored: "12abc" gives 12.
    return ReadInt(text, pos).value_or(defaultValue);
}

int ParseModeValue(std::string_view text) {
    const int mode = ParseNumberValue(text, 0);
    return mode >= 0 && mode < kUserModeCount ? mode : 0;
}

std::string FormatColourValue(uint32_t colour) {
    // Bits above the three colour bytes are not written: 0xFF0000FF gives "255,0,0".
    return std::to_string(RedOf(colour)) + "," + std::to_string(GreenOf(colour)) + "," + std::to_string(BlueOf(colour));
}

std::string FormatKeyColourValue(uint32_t colour, int flag) {
    return FormatColourValue(colour) + "," + std::to_string(flag);
}

}  // namespace tessel
