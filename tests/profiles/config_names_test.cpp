// The fixed names configurations are written with: each name leads back to its key, whatever its case.
#include "profiles/config_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "config/configuration_image.h"
#include "config/key_codes.h"
#include "config/key_functions.h"

namespace tessel {
namespace {

// Works on a copy. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char may hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Walks the key records and then the G key records, checking that code, name and record lead to
// one another.
TEST(ConfigNames, EveryKeyWithANameKeyHasAUniqueNameThatLeadsBackToIt) {
    std::set<std::string> names;
    for (int record = 0; record < kGKeyRecordFirst + kGKeySlotCount; ++record) {
        const uint16_t code = record < kKeyRecordsPerBlockForKeys
                                  ? KeyCodeOfRecord(record)
                                  : static_cast<uint16_t>(kGKeyCodeBase + record - kGKeyRecordFirst);
        const KeyInfo* info = KeyInfoOf(code);
        // G key records count as named without a lookup; other records need a table entry with a
        // nonzero vk. Those without one must give an empty name.
        const bool known = record >= kGKeyRecordFirst || (info != nullptr && info->vk != 0);
        const std::string name = RecordName(record);
        SCOPED_TRACE("record " + std::to_string(record) + " " + name);
        if (!known) {
            EXPECT_EQ(name, "");
            continue;
        }
        ASSERT_NE(name, "");
        // Compared in lower case because lookup ignores case: two names differing only in case
        // would lead to the same key.
        EXPECT_TRUE(names.insert(Lower(name)).second) << "a second key named " << name;
        EXPECT_EQ(KeyCodeName(code), name);
        EXPECT_EQ(KeyCodeOfName(Lower(name)), code);
        EXPECT_EQ(RecordOfName(name), record);
    }
    EXPECT_EQ(RecordName(kGKeyRecordFirst + kGKeySlotCount - 1), "G9 (bank B)");
    EXPECT_EQ(KeyCodeOfName("Fn9"), std::nullopt);
    EXPECT_EQ(RecordName(300), "");
}

TEST(ConfigNames, KindsAndMediaFunctionsLeadBackToTheirNumbers) {
    // The bound is inclusive, as KindFunction is the last kind; the number after it must have no
    // name.
    for (uint16_t kind = 0; kind <= KindFunction; ++kind) EXPECT_EQ(KindOfName(KindName(kind)), kind);
    EXPECT_EQ(KindName(KindFunction + 1), "");
    for (uint32_t i = 0; i < kMediaFunctionCount; ++i) {
        const std::string name = MediaFunctionName(i);
        // A media function shares the name of the key code it stands for.
        EXPECT_EQ(name, KeyCodeName(MediaFunctionList[i].keyCode));
        EXPECT_EQ(MediaFunctionOfName(Lower(name)), i) << name;
    }
    EXPECT_EQ(MediaFunctionName(kMediaFunctionCount), "");
}

}  // namespace
}  // namespace tessel
