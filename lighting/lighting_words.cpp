/*
 * Translates between the numbers a lighting record stores and the numbers and words a user sees or
 * types. Most values have a function for each way, and the one that reads user input returns
 * nothing for input outside its range or list. The functions keep no state, so they can be called
 * in any order.
 */
#include "lighting/lighting_words.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tessel {

namespace {

// The rates of the report-rate buttons, by the index the lighting record stores (the first button is 1000 Hz).
constexpr std::array<uint32_t, kMaxReportRateIndex + 1> kReportRatesHz = {1000, 500, 250, 125};
constexpr std::string_view kNoModeName = "0";  // what the light-mode file gives for a mode without a name

bool SameLetters(std::string_view a, std::string_view b) {
    // The form of std::equal with both ends also compares lengths, so "lef" does not match "left".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

}  // namespace

int ShownProfile(int profile) { return profile + 1; }

std::optional<int> ProfileOfShown(int shown) {
    if (shown < 1 || shown > kProfileCount) return std::nullopt;
    return shown - 1;
}

uint32_t ReportRateHz(int index) {
    // The test comes before the cast, since a negative index would turn into a huge std::size_t.
    if (index < 0 || index >= static_cast<int>(kReportRatesHz.size())) return 0;
    return kReportRatesHz[static_cast<std::size_t>(index)];
}

std::optional<int> ReportRateIndexOfHz(uint32_t hz) {
    const auto it = std::find(kReportRatesHz.begin(), kReportRatesHz.end(), hz);
    if (it == kReportRatesHz.end()) return std::nullopt;
    return static_cast<int>(it - kReportRatesHz.begin());
}

// The scale is mirrored: speed 2 stands at 5 - 2 = 3. Speed 7 would give -2 and is held at 0.
int SpeedOnSlider(int speed) { return std::clamp(kSliderMax - speed, 0, kSliderMax); }

std::optional<int> SpeedOfSlider(int position) {
    if (position < 0 || position > kSliderMax) return std::nullopt;
    return kSliderMax - position;
}

std::string DirectionWord(int direction) {
    if (direction == kDirectionLeft) return "left";
    if (direction == kDirectionRight) return "right";
    return std::to_string(direction);
}

std::optional<DirectionSide> DirectionNamed(std::string_view text) {
    if (SameLetters(text, "left")) return DirectionSide::Left;
    if (SameLetters(text, "right")) return DirectionSide::Right;
    return std::nullopt;
}

int ShownUserMode(int mode) { return mode + 1; }

std::optional<int> UserModeOfShown(int shown) {
    if (shown < 1 || shown > kUserModeCount) return std::nullopt;
    return shown - 1;
}

std::string UserModeTitle(int mode, std::string_view storedName) {
    if (storedName.empty() || storedName == kNoModeName) return "Mode " + std::to_string(ShownUserMode(mode));
    return std::string(storedName);
}

std::optional<int> UserModeNamed(std::string_view text, const std::array<std::string, kUserModeCount>& storedNames) {
    for (int mode = 0; mode < kUserModeCount; ++mode) {
        // Comparing with the title rather than the stored name lets an unnamed mode 2 answer to
        // "mode 3". When two modes share a title, the lower one is found.
        if (SameLetters(text, UserModeTitle(mode, storedNames[static_cast<std::size_t>(mode)]))) return mode;
    }
    return std::nullopt;
}

}  // namespace tessel
