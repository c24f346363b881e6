/*
 * Pins the tables that tie a button's control id to a key position, a record and an LED index. One
 * test samples the lookups, including ids that lead to no record or no LED. The other walks the
 * tables themselves, so a repeated control or a row at odds with the key codes fails even when no
 * sample touches it.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/key_button_map.h"
#include "config/key_codes.h"

namespace tessel {
namespace {

TEST(KeyButtonMap, LookupsByControlId) {
    EXPECT_EQ(KeyButtonPositionOf(1058), 0);    // A
    EXPECT_EQ(KeyButtonPositionOf(1111), 103);  // pad +
    EXPECT_EQ(GKeyPositionOf(1143), 8);
    // Bank B repeats the nine G keys behind bank A: position 5 gives 256 + 5 = 261, or 256 + 9 + 5
    // = 270.
    EXPECT_EQ(KeyRecordOfControl(1140, false), 261);           // G6, bank A
    EXPECT_EQ(KeyRecordOfControl(1140, true), 270);            // G6, bank B
    EXPECT_EQ(KeyRecordOfControl(1118, false), 0x9C);          // pad Enter
    EXPECT_EQ(KeyRecordOfControl(1093, false), 0x45);          // Pause
    EXPECT_EQ(KeyRecordOfControl(1104, false), 0xC5);          // Num Lock
    EXPECT_EQ(KeyRecordOfControl(1016, false), std::nullopt);  // D1 edits no key
    EXPECT_EQ(KeyRecordOfControl(kFnControlId, false), std::nullopt);
    EXPECT_EQ(LedIndexOfControl(kFnControlId), 105);
    EXPECT_EQ(LedIndexOfControl(1087), 199);  // right Win: no colour entry
    EXPECT_EQ(LedIndexOfControl(1141), kNoLed);
    EXPECT_EQ(LedIndexOfControl(1004), 76);
    EXPECT_EQ(LedIndexOfControl(9999), std::nullopt);
}

TEST(KeyButtonMap, EntriesAreConsistent) {
    std::set<int> controls;
    std::set<int> leds;
    for (const KeyButton& key : KeyButtonMap) {
        EXPECT_TRUE(controls.insert(key.controlId).second) << key.controlId;
        EXPECT_EQ(RecordIndexOf(key.scanCode), key.recordIndex) << key.controlId;
        EXPECT_NE(KeyInfoOf(key.scanCode)->nameKey[0], '\0') << key.controlId;
        // Indexes from kLedCount up are left out of the check, so several keys may share one.
        if (key.ledIndex < kLedCount) {
            EXPECT_TRUE(leds.insert(key.ledIndex).second) << key.controlId;
        }
    }
    for (const GKeyButton& g : GKeyButtons) EXPECT_TRUE(controls.insert(g.controlId).second) << g.controlId;
    EXPECT_EQ(controls.size(), 113u);
}

}  // namespace
}  // namespace tessel
