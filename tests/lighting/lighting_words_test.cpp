/*
 * Checks the conversions between the numbers the keyboard keeps and the numbers and words shown to
 * people. Conversions are tried in both directions, so that a shown value leads back to the one it
 * came from, and input outside the range must give no value.
 */
#include "lighting/lighting_words.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

TEST(LightingWords, ProfilesAndUserModesCountFromOneAndNothingOutsideTheirRange) {
    for (int p = 0; p < kProfileCount; ++p) EXPECT_EQ(ProfileOfShown(ShownProfile(p)), p);
    EXPECT_EQ(ShownProfile(0), 1);
    // Shown profiles run from 1 to 3, so 0 and 4 are the nearest values outside.
    for (int shown : {0, 4, -1}) EXPECT_FALSE(ProfileOfShown(shown)) << shown;
    for (int m = 0; m < kUserModeCount; ++m) EXPECT_EQ(UserModeOfShown(ShownUserMode(m)), m);
    for (int shown : {0, 5}) EXPECT_FALSE(UserModeOfShown(shown)) << shown;
}

TEST(LightingWords, ReportRatesAreTheButtonsRatesInHzBothWays) {
    const std::pair<int, uint32_t> rates[] = {{0, 1000}, {1, 500}, {2, 250}, {3, 125}};
    for (const auto& [index, hz] : rates) {
        EXPECT_EQ(ReportRateHz(index), hz);
        EXPECT_EQ(ReportRateIndexOfHz(hz), index);
    }
    // An index without a rate gives 0 Hz, and 0 Hz in turn has no index.
    EXPECT_EQ(ReportRateHz(4), 0u);
    EXPECT_EQ(ReportRateHz(-1), 0u);
    EXPECT_FALSE(ReportRateIndexOfHz(0));
    EXPECT_FALSE(ReportRateIndexOfHz(300));
}

// Speed 0 stands at the slider's right end; a speed the slider cannot make sits at its left end.
TEST(LightingWords, SpeedOnTheSliderIsTheKeyboardsSpeedReversed) {
    const std::pair<int, int> speeds[] = {{0, 5}, {2, 3}, {3, 2}, {5, 0}};
    for (const auto& [speed, position] : speeds) {
        EXPECT_EQ(SpeedOnSlider(speed), position) << speed;
        EXPECT_EQ(SpeedOfSlider(position), speed) << position;
    }
    // Position 0 reads back as speed 5, so a speed of 9 does not survive the round trip.
    EXPECT_EQ(SpeedOnSlider(9), 0);
    EXPECT_FALSE(SpeedOfSlider(6));
    EXPECT_FALSE(SpeedOfSlider(-1));
}

TEST(LightingWords, DirectionsByNameInAnyCase) {
    EXPECT_EQ(DirectionWord(kDirectionLeft), "left");
    EXPECT_EQ(DirectionWord(kDirectionRight), "right");
    EXPECT_EQ(DirectionWord(7), "7");
    EXPECT_EQ(DirectionNamed("Left"), DirectionSide::Left);
    EXPECT_EQ(DirectionNamed("RIGHT"), DirectionSide::Right);
    for (const char* text : {"", "up", "lef", "lefts"}) EXPECT_FALSE(DirectionNamed(text)) << text;
}

TEST(LightingWords, AUserModeShowsItsNameOrItsPlaceInTheList) {
    EXPECT_EQ(UserModeTitle(1, "Ember"), "Ember");
    EXPECT_EQ(UserModeTitle(1, "0"), "Mode 2");
    EXPECT_EQ(UserModeTitle(3, ""), "Mode 4");
    const std::array<std::string, kUserModeCount> names{"Glacier", "0", "Ember", ""};
    EXPECT_EQ(UserModeNamed("ember", names), 2);
    EXPECT_EQ(UserModeNamed("MODE 2", names), 1);
    EXPECT_EQ(UserModeNamed("Mode 4", names), 3);
    // "Mode 1" fails because that mode has the name Glacier; "0" and the empty text mark a mode
    // without a name and so match nothing.
    for (const char* text : {"Mode 1", "0", "", "Embers"}) EXPECT_FALSE(UserModeNamed(text, names)) << text;
}

}  // namespace
}  // namespace tessel
