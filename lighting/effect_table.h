// The lighting effects: the keyboard's list of effect numbers, and the table that turns an effect number into
// the effect code (+0) and direction (+3) written to the lighting record, and an effect code read back into the
// effect number whose line the effect list shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "device/device_constants.h"

namespace tessel {

inline constexpr uint8_t kDirectionLeft = 0xFF;  // +3 for the left picture (and the "reverse" variants)
inline constexpr uint8_t kDirectionRight = 0;    // +3 for the right picture
inline constexpr int kPerKeyEffect = 5;          // the effect that lights every key with its own colour
inline constexpr int kGridEffect = 17;
inline constexpr int kSpreadEffect = 18;  // direction pictures show spread / gather
inline constexpr int kUpDownEffect = 12;  // direction pictures show up / down

struct EffectEntry {
    int number;                        // effect number, as the keyboard lists it
    uint8_t code;                      // written at +0
    std::optional<uint8_t> direction;  // written at +3 when set
};

// The entry of an effect number; nullptr for a number the program does not know.
const EffectEntry* FindEffect(int number);
// Every effect number of the table, in ascending order.
std::span<const EffectEntry> EffectTable();

// The effect list: bytes 12..43 of the settings block, in the keyboard's order; 0 is an empty entry.
using EffectList = std::array<uint8_t, kEffectListSize>;

// The lines of the effect list box: the non-zero entries in order.
struct EffectLines {
    std::array<int, kEffectListSize> numbers{};
    int count = 0;
};
EffectLines LinesOf(const EffectList& list);
// The first line that shows number; nothing when no line does.
std::optional<int> LineOfEffect(const EffectLines& lines, int number);
// The effect number of a line; nothing for a line out of range.
std::optional<int> EffectOfLine(const EffectLines& lines, int line);

// The effect number a refresh selects for the effect code and direction read from the keyboard: code 2 is
// effect 2 (direction 0) or 6 (0xFF), code 4 is effect 7 (0) or 4 (0xFF), any other code of the table is the
// effect of the same number. Nothing means "leave the selection as it is" (code 2 or 4 with another direction,
// or a code outside the table).
std::optional<int> EffectNumberOfCode(int code, int direction);

}  // namespace tessel
