// The JSON forms of what tesselctl info and light show: a status survives the trip through its JSON text, and
// JSON that is not what ToJson writes is refused as a whole.
#include "lighting/keyboard_status.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/fakes.h"

namespace tessel {
namespace {

KeyboardStatus SampleKeyboard() {
    KeyboardStatus status;
    status.deviceCount = 1;
    status.activeProfile = 1;
    status.macroCapacity = 0x3C * 128;
    status.effects = {1, 6, 19};
    status.profiles[0] = {6, 4, 2, kDirectionLeft, 0x00FF8000, true, 0x123456, false, 0xABCDEF, true, 3, 2};
    status.profiles[2].direction = 7;  // neither left nor right: kept as the number
    return status;
}

LightingStatus SampleLighting() {
    return {2, 6, 2, 5, 1, kDirectionRight, 0x0080FF00, false, 0x010203, true, 0xFFFFFF, false, 3, "Mode three", 3};
}

TEST(KeyboardStatusJson, EachStatusSurvivesItsJsonText) {
    const test::TableTexts texts{{{"6", "Wave (reverse)"}}};
    const KeyboardStatus keyboard = SampleKeyboard();
    EXPECT_EQ(KeyboardStatusFromJson(KeyboardStatusToJson(keyboard, texts).dump()), keyboard);
    const LightingStatus lighting = SampleLighting();
    EXPECT_EQ(LightingStatusFromJson(LightingStatusToJson(lighting, texts).dump()), lighting);
    EXPECT_EQ(LightingStatusToJson(lighting, texts)["effect"]["name"], "Wave (reverse)");
}

// Each case spoils one field of a valid JSON text; none may be taken in part.
TEST(KeyboardStatusJson, AnythingButWhatToJsonWritesIsRefused) {
    const test::TableTexts texts;
    using Json = nlohmann::ordered_json;
    const Json keyboard = KeyboardStatusToJson(SampleKeyboard(), texts);
    const Json lighting = LightingStatusToJson(SampleLighting(), texts);
    const std::vector<std::pair<std::string, Json>> keyboardCases{
        {"/keyboards", -1},
        {"/activeProfile", "1"},
        {"/macroCapacity", 40000},
        {"/effects/0/number", 0},
        {"/profiles/1/reportRate", 4},
        {"/profiles/1/direction", "up"},
        {"/profiles/1/colour/rgb", "#12345G"},
        {"/profiles/1/secondColour/rgb", "123456"},
        {"/profiles/1/thirdColour/multicolour", 1},
        {"/profiles", Json::array()},
    };
    for (const auto& [pointer, value] : keyboardCases) {
        Json spoilt = keyboard;
        spoilt[Json::json_pointer(pointer)] = value;
        EXPECT_FALSE(KeyboardStatusFromJson(spoilt.dump()).has_value()) << pointer;
    }
    const std::vector<std::pair<std::string, Json>> lightingCases{
        {"/profile", 3},
        {"/effect/code", 256},
        {"/brightness", nullptr},
        {"/keyColourMode/name", 3},
        {"/colour", "#FFFFFF"},
    };
    for (const auto& [pointer, value] : lightingCases) {
        Json spoilt = lighting;
        spoilt[Json::json_pointer(pointer)] = value;
        EXPECT_FALSE(LightingStatusFromJson(spoilt.dump()).has_value()) << pointer;
    }
    Json missing = lighting;
    missing.erase("reportRate");
    EXPECT_FALSE(LightingStatusFromJson(missing.dump()).has_value());
    EXPECT_FALSE(KeyboardStatusFromJson("{\"keyboards\": 1").has_value());
    EXPECT_FALSE(KeyboardStatusFromJson("").has_value());
    EXPECT_FALSE(LightingStatusFromJson("[]").has_value());
}

}  // namespace
}  // namespace tessel
