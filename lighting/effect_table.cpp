/*
 * Holds the constant effect table and the lookups around it. To show what the keyboard reports, a
 * caller turns code and direction into an effect number with EffectNumberOfCode, then finds its
 * line in the lines LinesOf made from the keyboard's list. The other way, a chosen line gives a
 * number through EffectOfLine, and FindEffect gives the code and direction to write.
 */
#include "lighting/effect_table.h"

#include <algorithm>

namespace tessel {

namespace {

// Effects 6 and 7 have no code of their own: they are code 2 and code 4 with the other direction.
constexpr std::array<EffectEntry, 17> kEffects{{
    {1, 1, 0},
    {2, 2, 0},
    {3, 3, 0},
    {4, 4, kDirectionLeft},
    {5, 5, 0},
    {6, 2, kDirectionLeft},
    {7, 4, 0},
    {9, 9, 0},
    {10, 10, std::nullopt},
    {11, 11, std::nullopt},
    {12, 12, std::nullopt},
    {13, 13, 0},
    {14, 14, 0},
    {15, 15, 0},
    {16, 16, std::nullopt},
    {17, 17, std::nullopt},
    {18, 18, std::nullopt},
}};

constexpr int kTwoWayCodeA = 2;  // effect 2 (direction 0) or 6 (0xFF)
constexpr int kTwoWayCodeB = 4;  // effect 7 (direction 0) or 4 (0xFF)

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run.
const EffectEntry* FindEffect(int number) {
    const auto it =
        std::find_if(kEffects.begin(), kEffects.end(), [&](const EffectEntry& e) { return e.number == number; });
    return it == kEffects.end() ? nullptr : &*it;
}

std::span<const EffectEntry> EffectTable() { return kEffects; }

EffectLines LinesOf(const EffectList& list) {
    EffectLines lines;
    for (const uint8_t number : list) {
        if (number != 0) lines.numbers[static_cast<std::size_t>(lines.count++)] = number;
    }
    return lines;
}

std::optional<int> LineOfEffect(const EffectLines& lines, int number) {
    for (int line = 0; line < lines.count; ++line) {
        if (lines.numbers[static_cast<std::size_t>(line)] == number) return line;
    }
    return std::nullopt;
}

std::optional<int> EffectOfLine(const EffectLines& lines, int line) {
    if (line < 0 || line >= lines.count) return std::nullopt;
    return lines.numbers[static_cast<std::size_t>(line)];
}

// The direction is compared as an unsigned byte value: left is 255, and -1 from a signed byte
// would match neither side. Code 4 with 255 gives effect 4, with 0 effect 7.
std::optional<int> EffectNumberOfCode(int code, int direction) {
    if (code == kTwoWayCodeA || code == kTwoWayCodeB) {
        const bool left = direction == kDirectionLeft;
        if (!left && direction != kDirectionRight) return std::nullopt;
        if (code == kTwoWayCodeA) return left ? 6 : 2;
        return left ? 4 : 7;
    }
    if (FindEffect(code) == nullptr) return std::nullopt;
    return code;
}

}  // namespace tessel
