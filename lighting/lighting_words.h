// The words and numbers the window shows for a profile's lighting, and the ones users type for them: profiles
// counted from 1, the report rate in Hz, the direction by side, the user modes by the window's list and the
// speed on the window's slider. The lighting record keeps its own numbers (profiles from 0, a report-rate index,
// the keyboard's speed); tesselctl and the running program's bus interface both translate through here, so that
// each name has one source.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lighting/lighting_model.h"

namespace tessel {

// The brightness and speed sliders run 0..kSliderMax.
inline constexpr int kSliderMax = 5;

// Profile 0..2 as the window counts it, 1..3; and back (nothing outside 1..3).
int ShownProfile(int profile);
std::optional<int> ProfileOfShown(int shown);

// The report rate of a record's index 0..3 in Hz (1000, 500, 250, 125); 0 for any other index. And the index of
// a rate in Hz, nothing for a rate the keyboard does not offer.
uint32_t ReportRateHz(int index);
std::optional<int> ReportRateIndexOfHz(uint32_t hz);

// The speed slider's position 0..5 of the keyboard's speed (speed 0 stands at the slider's right end, 5 at its
// left; a speed above 5 at the left end), and the keyboard's speed of a position 0..5 (nothing outside).
int SpeedOnSlider(int speed);
std::optional<int> SpeedOfSlider(int position);

// "left" or "right" for the record's direction byte; the byte's number for another value.
std::string DirectionWord(int direction);
// The side "left" or "right" names, in any letter case; nothing for other text.
std::optional<DirectionSide> DirectionNamed(std::string_view text);

// User mode 0..3 as the window's list counts it, 1..4; and back (nothing outside 1..4).
int ShownUserMode(int mode);
std::optional<int> UserModeOfShown(int shown);

// The name a user mode shows: its stored name, or "Mode N" (N counted from 1) when it has none (the light-mode
// file's "0" stands for no name).
std::string UserModeTitle(int mode, std::string_view storedName);
// The mode whose title (UserModeTitle of its stored name) is text, in any letter case; nothing when none is.
std::optional<int> UserModeNamed(std::string_view text, const std::array<std::string, kUserModeCount>& storedNames);

}  // namespace tessel
