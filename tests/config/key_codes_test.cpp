/*
 * Pins the key table and the conversions around it: key code to record index, pick-list choice,
 * display name, device code and virtual key, and back where an inverse exists. Sample rows are
 * compared column by column, while loops walk whole tables to prove that each pair of conversions
 * agrees. The last conversions turn a key message into a key code and sort keys into the sets that
 * capture treats specially.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/key_codes.h"
#include "tests/support/fakes.h"

namespace tessel {
namespace {

TEST(KeyCodes, RecordIndexAndItsInverse) {
    EXPECT_EQ(RecordIndexOf(0x01E), 0x1E);
    // An extended code folds into the upper half of the 256 rows: 0x14B becomes 0x4B + 0x80 =
    // 0xCB, and the inverse restores 0x14B.
    EXPECT_EQ(RecordIndexOf(0x14B), 0xCB);
    EXPECT_EQ(KeyCodeOfRecord(0xCB), 0x14B);
    // Codes from 0x200 up continue behind those rows: 0x205 gives 256 + 5 = 261.
    EXPECT_EQ(RecordIndexOf(0x205), 261);
    EXPECT_EQ(RecordIndexOf(0x211), 273);
    for (int row = 0; row < 256; ++row) EXPECT_EQ(RecordIndexOf(KeyCodeOfRecord(row)), row);
}

TEST(KeyCodes, TableHolds156KeysWithDistinctChoices) {
    int keys = 0;
    std::set<uint16_t> choices;
    for (const KeyInfo& row : KeyInfoTable) {
        // One filled column is enough to count as a key. Code 0x064 has a virtual key but neither
        // a name nor a device code, and still counts.
        if (row.vk != 0 || row.deviceCode != 0 || row.nameKey[0] != '\0') ++keys;
        // Rows can share a choice, as 0x036 and 0x136 share 103, so the set counts choices and not
        // rows.
        if (row.choiceIndex != kNoChoice) choices.insert(row.choiceIndex);
    }
    EXPECT_EQ(keys, 156);
    // 0..95, 97..105 and 107..111: the pick list without its empty line, plus the mouse entries.
    EXPECT_EQ(choices.size(), 96u + 9u + 5u);
    EXPECT_FALSE(choices.contains(kEmptyChoice));
    EXPECT_FALSE(choices.contains(106));
}

struct RowCase {
    uint16_t code;
    // altVk is the virtual key sent with Num Lock off: pad 7 has 0x67 and 0x24. In the cases
    // below, rows outside the pad hold the same value in both columns.
    uint8_t vk, altVk;
    uint16_t choice;
    uint8_t deviceCode;
    const char* nameKey;
};

TEST(KeyCodes, RowsHoldTheirColumns) {
    const RowCase cases[] = {
        {0x01E, 'A', 'A', 0, 0x04, "IDS_KEYBOARD_A"},
        {0x00B, '0', '0', 35, 0x27, "IDS_KEYBOARD_0"},
        {0x01C, 0x0D, 0x0D, 36, 0x28, "IDS_KEYBOARD_ENTER"},
        {0x029, 0xC0, 0xC0, 48, 0x35, "IDS_KEYBOARD_AID1"},
        {0x058, 0x7B, 0x7B, 63, 0x45, "IDS_KEYBOARD_F12"},
        {0x045, 0x13, 0x13, 65, 0x48, "IDS_KEYBOARD_PAUSE"},
        {0x146, 0x03, 0x03, 66, 0x48, "IDS_KEYBOARD_BREAK"},
        {0x137, 0x2C, 0x2C, 64, 0x46, "IDS_KEYBOARD_PRINT"},
        {0x054, 0x2C, 0x2C, kNoChoice, 0x00, "IDS_KEYBOARD_SYSREQ"},
        {0x064, 0x7C, 0x7C, kNoChoice, 0x00, ""},
        {0x047, 0x67, 0x24, 91, 0x5F, "IDS_KEYBOARD_S_7"},
        {0x04C, 0x65, 0x0C, 89, 0x5D, "IDS_KEYBOARD_S_5"},
        {0x053, 0x6E, 0x2E, 95, 0x63, "IDS_KEYBOARD_S_DEL"},
        {0x11C, 0x0D, 0x0D, 84, 0x58, "IDS_KEYBOARD_S_ENTER"},
        {0x135, 0x6F, 0x6F, 80, 0x54, "IDS_KEYBOARD_S_VIR"},
        {0x136, 0xA1, 0xA1, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},
        {0x07E, 0xC2, 0xC2, kNoChoice, 0x85, "IDS_KEYBOARD_K107"},
        {0x16B, 0xB6, 0xB6, kNoChoice, 0xC5, "MEDIA_MY_PC_16"},
        {0x166, 0xAB, 0xAB, kNoChoice, 0xCC, "MEDIA_WWW_FAVORITE_14"},
        {0x119, 0xB0, 0xB0, kNoChoice, 0xD1, "MEDIA_Next_TRACK_5"},
        {0x17C, 0x9D, 0x9D, kNoChoice, 0xD5, "IDS_KEYBOARD_FUNC_EXCEL"},
        {0x17E, 0x9F, 0x9F, kNoChoice, 0x00, "IDS_KEYBOARD_FUNC_CALENDAR"},
        {0x163, 0xFF, 0xFF, kNoChoice, 0x83, "IDS_KEYBOARD_WAKE"},
        {0x173, 0x04, 0x04, 109, 0xF3, "IDS_KEYBOARD_MOU_MIDDLE"},
        {0x162, 0xD2, 0xD2, 111, 0xF5, "IDS_KEYBOARD_ROLL_DOWN"},
        {0x15C, 0x5C, 0x5C, 105, 0xE7, "IDS_KEYBOARD_RWIN"},
        {0x15D, 0x5D, 0x5D, 97, 0x65, "IDS_KEYBOARD_APP"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.code);
        const KeyInfo* row = KeyInfoOf(c.code);
        // An assertion rather than an expectation, because the lines below dereference the row.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->vk, c.vk);
        EXPECT_EQ(row->altVk, c.altVk);
        EXPECT_EQ(row->choiceIndex, c.choice);
        EXPECT_EQ(row->deviceCode, c.deviceCode);
        EXPECT_STREQ(row->nameKey, c.nameKey);
    }
    EXPECT_EQ(KeyInfoOf(0x200), nullptr);
}

TEST(KeyCodes, PickListFollowsChoiceOrder) {
    EXPECT_EQ(KeyPickList[0], 0x01E);   // A
    EXPECT_EQ(KeyPickList[25], 0x02C);  // Z
    EXPECT_EQ(KeyPickList[26], 0x002);  // 1
    EXPECT_EQ(KeyPickList[35], 0x00B);  // 0
    EXPECT_EQ(KeyPickList[40], 0x039);  // Space
    EXPECT_EQ(KeyPickList[51], 0x035);  // slash
    EXPECT_EQ(KeyPickList[79], 0x145);  // Num Lock
    EXPECT_EQ(KeyPickList[kEmptyChoice], 0);
    EXPECT_EQ(KeyPickList[105], 0x15C);  // right Win
    for (uint16_t choice = 0; choice < kPickListSize; ++choice) {
        EXPECT_EQ(KeyCodeOfChoice(choice), KeyPickList[choice]) << choice;
        // The empty line holds 0, which stands for no key, so it has no way back to a choice.
        if (KeyPickList[choice] != 0) {
            EXPECT_EQ(ChoiceIndexOf(KeyPickList[choice]), choice);
        }
    }
}

TEST(KeyCodes, ChoiceLookups) {
    const auto texts = test::ConfigTexts();
    EXPECT_EQ(KeyCodeOfChoice(103), 0x036);  // the first of the two right-Shift rows
    EXPECT_EQ(KeyCodeOfChoice(110), 0x161);
    EXPECT_EQ(KeyCodeOfChoice(106), 0);
    EXPECT_EQ(ChoiceName(kEmptyChoice, texts), "");
    EXPECT_EQ(ChoiceName(0, texts), "A");
    EXPECT_EQ(ChoiceName(200, texts), "");
}

TEST(KeyCodes, DisplayNames) {
    auto texts = test::ConfigTexts();
    EXPECT_EQ(KeyDisplayName(0x01E, texts), "A");
    // The fallback prints the code itself as three hex digits, using the UNKNOWN_KEY text as its
    // format.
    EXPECT_EQ(KeyDisplayName(0x064, texts), "Key 064");  // F13 has no name key
    texts.Set("IDS_KEYBOARD_B", "");
    EXPECT_EQ(KeyDisplayName(0x030, texts), "Key 030");  // an empty text falls back as well
    EXPECT_EQ(KeyDisplayName(0x205, texts), "Key 205");
    // The limit counts characters, not bytes: 2 keeps four bytes here, and no character is cut in
    // half.
    texts.Set("IDS_KEYBOARD_A", "\xC3\xA4\xC3\xA4\xC3\xA4");  // three two-byte characters
    EXPECT_EQ(KeyDisplayName(0x01E, texts, 2), "\xC3\xA4\xC3\xA4");
    texts.Set("UNKNOWN_KEY", "%s %n %d");  // a hostile format fills only its integer conversion
    EXPECT_EQ(KeyDisplayName(0x064, texts), "%s %n 100");
}

TEST(KeyCodes, DeviceClassesAndCodes) {
    EXPECT_EQ(DeviceClassOf(0x15E), std::make_pair(DeviceClass::System, uint8_t{0x81}));
    EXPECT_EQ(DeviceClassOf(0x130), std::make_pair(DeviceClass::Keyboard, uint8_t{0xC0}));
    EXPECT_EQ(DeviceClassOf(0x171), std::make_pair(DeviceClass::Mouse, uint8_t{0xF1}));
    EXPECT_EQ(DeviceClassOf(0x064).first, DeviceClass::None);
    EXPECT_EQ(DeviceClassOf(0x203).first, DeviceClass::None);

    // Pause (0x045) and Break (0x146) both carry device code 0x48, so the way back has to settle
    // on one of them.
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Keyboard, 0x48), 0x045);  // Pause, not Break
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Keyboard, 0xE5), 0x036);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Keyboard, 0x00), 0);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::System, 0x82), 0x15F);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::System, 0x84), 0);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Consumer, 0x00E9), 0x130);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Consumer, 0x00B5), 0x119);
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Consumer, 0x0000), 0);  // unused slots are not usages
    EXPECT_EQ(KeyCodeOfDeviceCode(DeviceClass::Consumer, 0x1234), 0);
    // Slot i of the usage table belongs to device code kMediaDeviceCodeBase + i. Going from usage
    // to key and on to device code must land on the same slot, so reordering either table alone
    // breaks this loop.
    for (std::size_t i = 0; i < kMediaUsageCount; ++i) {
        const uint16_t code = KeyCodeOfDeviceCode(DeviceClass::Consumer, MediaUsageTable[i]);
        EXPECT_EQ(DeviceClassOf(code).second, kMediaDeviceCodeBase + i);
    }
}

TEST(KeyCodes, VirtualKeyTable) {
    EXPECT_EQ(VirtualKeyTable[0x0D], 0x01C);
    EXPECT_EQ(VirtualKeyTable[0xA1], 0x036);
    // The virtual keys that name no side, 0x10 to 0x12, resolve to the left-hand Shift, Ctrl and
    // Alt.
    EXPECT_EQ(VirtualKeyTable[0x10], 0x02A);
    EXPECT_EQ(VirtualKeyTable[0x11], 0x01D);
    EXPECT_EQ(VirtualKeyTable[0x12], 0x038);
    EXPECT_EQ(VirtualKeyTable[0xE2], 0x056);
    EXPECT_EQ(VirtualKeyTable[0x8B], 0x152);
    // Row 0x17C also carries virtual key 0x9D, but the table has room for one key and holds 0x155.
    EXPECT_EQ(VirtualKeyTable[0x9D], 0x155);
    EXPECT_EQ(VirtualKeyTable['A'], 0x01E);
    EXPECT_EQ(VirtualKeyTable[0x67], 0x047);
    EXPECT_EQ(VirtualKeyTable[0xAF], 0x130);
    // Having a row is not enough for an entry here: 0x04, 0x9F and 0xFF are the virtual keys of
    // rows 0x173, 0x17E and 0x163, yet they lead to no key.
    for (const int vk : {0x01, 0x02, 0x04, 0x88, 0x89, 0x8A, 0x97, 0x9B, 0x9E, 0x9F, 0xFF, 0x07}) {
        EXPECT_EQ(VirtualKeyTable[static_cast<std::size_t>(vk)], 0) << vk;
    }
}

// Builds the key message parameter: the scan code sits in bits 16 to 23 and the extended flag in
// bit 24, so 0x11C becomes 0x011C0000.
uint32_t Param(uint32_t scanWithExtended) { return scanWithExtended << 16; }

TEST(KeyCodes, KeyMessages) {
    struct Case {
        const char* name;
        uint32_t vk, scan;
        uint16_t expected;
    };
    // The scan code decides when its row agrees with the virtual key through vk or altVk, which
    // tells the two Enter keys apart. When they disagree, as 0x41 with scan code 0x030, the result
    // comes from the virtual key: 0x01E.
    const Case cases[] = {
        {"pad Enter", 0x0D, 0x11C, 0x11C},
        {"main Enter", 0x0D, 0x01C, 0x01C},
        {"right Shift", 0xA1, 0x036, 0x036},
        {"right Shift whatever its virtual key", 0x10, 0x036, 0x036},
        {"A", 0x41, 0x01E, 0x01E},
        {"pad 7 with Num Lock off (altVk)", 0x24, 0x047, 0x047},
        {"scan code inconsistent with the virtual key: the virtual key wins", 0x41, 0x030, 0x01E},
        {"no scan code", 0x41, 0x000, 0x01E},
        {"no virtual key: the scan code", 0xFF, 0x073, 0x073},
        {"Print Screen", 0x2C, 0x137, 0x137},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeFromKeyMessage(c.vk, Param(c.scan)), c.expected) << c.name;
}

TEST(KeyCodes, KeySets) {
    EXPECT_TRUE(IsReleaseOnlyKey(0x137));
    EXPECT_TRUE(IsReleaseOnlyKey(0x054));
    EXPECT_FALSE(IsReleaseOnlyKey(0x01E));
    EXPECT_TRUE(IsCaptureExcluded(0x130));
    EXPECT_TRUE(IsCaptureExcluded(0x16C));
    EXPECT_FALSE(IsCaptureExcluded(0x15E));
}

}  // namespace
}  // namespace tessel
