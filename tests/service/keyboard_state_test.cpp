/*
 * Compares two keyboard states that differ in five fields and expects ChangedProperties to name
 * those fields in one fixed order, and to return an empty list for equal states.
 */
#include "service/keyboard_state.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

TEST(KeyboardState, EachDifferingFieldIsNamedByItsPropertyAndEqualStatesNameNone) {
    const KeyboardState before;
    EXPECT_TRUE(ChangedProperties(before, before).empty());
    KeyboardState after = before;
    after.present = true;
    after.activeProfile = 2;
    after.colour = "#112233";
    after.busy = true;
    after.gKeyBank = "B";
    EXPECT_EQ(ChangedProperties(before, after),
              (std::vector<std::string>{"Present", "ActiveProfile", "Colour", "Busy", "GKeyBank"}));
}

}  // namespace
}  // namespace tessel
