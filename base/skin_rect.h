// The rectangle value of a skin layout key: "x,y,w,h" in the window's client coordinates.
#pragma once

#include <string_view>

namespace tessel {

struct SkinRect {
    int x = 1;
    int y = 1;
    int w = 1;
    int h = 1;
    bool operator==(const SkinRect&) const = default;
};

// What a missing key reads as: the control lands at (1, 1) with size 1 x 1.
constexpr const char* kSkinRectDefault = "1,1,1,1,x";
// Layout values are read into a buffer of this many characters (one kept for the terminator).
constexpr int kSkinValueBuffer = 260;

// Parses up to four comma-separated decimal integers. Parsing stops at the first number that does not
// parse; the numbers not read keep the default 1. Values beyond the int range are clamped.
SkinRect ParseSkinRect(std::string_view value);

// True when x and y are both 1: the value of a missing key, or the skin's way to hide a button.
constexpr bool IsHiddenPlacement(const SkinRect& r) { return r.x == 1 && r.y == 1; }

}  // namespace tessel
