/*
 * Reads a layout value from left to right into x, y, w and h, with one position shared by all the
 * number reads. The first missing comma or number ends the loop.
 */
#include "base/skin_rect.h"

#include <cctype>
#include <climits>
#include <cstddef>

namespace tessel {

namespace {

// Reads one decimal integer the way "%d" does (leading blanks, optional sign, digits). Returns false when
// no digit follows.
bool ReadInt(std::string_view s, std::size_t& pos, int& out) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
    }
    if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos]))) return false;
    long long value = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        // Digits past the int range are skipped, not added, so a long run cannot overflow value
        // while pos still moves beyond it.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    // Negating before clamping keeps "-2147483648" exact.
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

SkinRect ParseSkinRect(std::string_view value) {
    if (value.size() > kSkinValueBuffer - 1) value = value.substr(0, kSkinValueBuffer - 1);
    SkinRect r;
    int* fields[4] = {&r.x, &r.y, &r.w, &r.h};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= value.size() || value[pos] != ',') break;
            ++pos;
        }
        // A failed read leaves its field untouched: "5,7,,9" gives 5, 7, 1, 1.
        if (!ReadInt(value, pos, *fields[i])) break;
    }
    return r;
}

}  // namespace tessel
