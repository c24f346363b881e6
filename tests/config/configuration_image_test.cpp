/*
 * Pins down the bytes of a new configuration image and the rules for the macros and strings kept
 * beside it, working in memory throughout. The image cases compare headers and key records with
 * literal values. The set cases follow one chain: storing a string updates keyPathTotal, packing
 * sizes the string area by that total, and the offsets of the packed strings are written back into
 * the key table. The last case covers the question asked before a macro in use is deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_locks.h"
#include "config/configuration_image.h"
#include "config/configuration_set.h"
#include "config/key_tooltips.h"
#include "tests/support/fakes.h"

namespace tessel {
namespace {

std::vector<uint8_t> HeaderBytes(const ConfigImage& image) {
    return std::vector<uint8_t>(image.header.begin(), image.header.end());
}

TEST(ConfigurationImage, NewImageHeaderIsGolden) {
    const auto image = NewDefaultImage();
    // Numbers are stored low byte first: 40 80 00 00 at offset 8 is the total size 0x8040, or 32
    // 832 bytes. The final 0x76 is the low byte of the sum of the bytes before it, 0x176.
    std::vector<uint8_t> expected{0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x08};
    expected.resize(31, 0);
    expected.push_back(0x76);
    EXPECT_EQ(HeaderBytes(*image), expected);
    uint8_t layout[32];
    std::memcpy(layout, image->layoutHeader.data(), sizeof layout);
    const uint8_t expectedLayout[32] = {0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02,
                                        0,    0,    0,    0,    0x45, 0x0C, 0x2E, 0x67, 0x4F, 0x1C, 0x0E, 0x00};
    EXPECT_EQ(0, std::memcmp(layout, expectedLayout, sizeof layout));
}

TEST(ConfigurationImage, HeaderWithMacrosAndStrings) {
    ConfigImage image;
    FillImageHeader(image, 2, 10, 0);
    const ImageHeader h = ParseImageHeader(image.header);
    // 0x1014A is 65 866: the image of 32 832 bytes, two macro records of 16 512 each and 10 bytes
    // of strings.
    EXPECT_EQ(h.totalSize, 0x1014Au);
    EXPECT_EQ(h.macroCount, 2);
    EXPECT_EQ(h.stringAreaSize, 10u);
    EXPECT_EQ(image.header[0x1F], 0x0E);
    FillImageHeader(image, 2, 10, 1);
    EXPECT_EQ(image.header[0x1E], 1);
    EXPECT_EQ(image.header[0x1F], 0x0F);
}

TEST(ConfigurationImage, ResetGivesGKeyIdentities) {
    auto image = NewDefaultImage();
    for (int block = 0; block < kProfileBlockCount; ++block) {
        for (int r = 0; r < kRecordsPerBlock; ++r) {
            const KeyRecord& record = image->Record(block, r);
            EXPECT_EQ(record.kind, 0);
            const bool gKey = block == 0 && r >= 256 && r <= 273;
            // Two runs of nine records each count up from their own base: record 264 gets 0x0309,
            // 265 starts again at 0x1301 and 273 gets 0x1309.
            const uint16_t aux = !gKey ? 0 : r <= 264 ? 0x0301 + (r - 256) : 0x1301 + (r - 265);
            ASSERT_EQ(record.aux, aux) << block << " " << r;
        }
    }
    image->Record(2, 5).kind = KindKey;
    image->Record(2, 300).value = 7;
    // A reset writes the G key identities into the block it is given, although a new image has
    // them in block 0 alone. Block 1 shows that the neighbours stay untouched.
    ResetProfileBlock(image->Block(2));
    EXPECT_EQ(image->Record(2, 5), KeyRecord{});
    EXPECT_EQ(image->Record(2, 300), KeyRecord{});
    EXPECT_EQ(image->Record(2, 265).aux, 0x1301);
    EXPECT_EQ(image->Record(1, 256).aux, 0);
}

TEST(ConfigurationImage, MacroNamesAreCutTo249Characters) {
    MacroRecord macro;
    SetMacroName(macro, std::u16string(300, u'x'));
    EXPECT_EQ(MacroNameLength(macro), 249);
    EXPECT_EQ(macro.name[249], u'\0');
    SetMacroName(macro, u"ab");
    EXPECT_EQ(MacroName(macro), u"ab");
    std::fill(std::begin(macro.name), std::end(macro.name), u'y');  // no terminator, as a hostile file may hold
    EXPECT_EQ(MacroNameLength(macro), 249);
    macro.stepCount = 60000;
    EXPECT_EQ(MacroStepCount(macro), kMaxMacroSteps);
}

std::vector<MacroRecord> MacrosWithIds(std::initializer_list<uint16_t> ids) {
    std::vector<MacroRecord> macros;
    for (const uint16_t id : ids) {
        macros.emplace_back();
        macros.back().macroId = id;
    }
    return macros;
}

TEST(ConfigurationSet, MacroLookups) {
    ConfigSets sets;
    // An empty set and an unknown id both give index 0, the same as a match on the first macro, so
    // a caller cannot tell them apart by the result.
    EXPECT_EQ(FindMacroIndex(sets, 3), 0);
    EXPECT_EQ(MacroIdAt(sets, 0), 0);
    sets.WorkingConfig.macros = MacrosWithIds({5, 3, 9});
    EXPECT_EQ(FindMacroIndex(sets, 3), 1);
    EXPECT_EQ(FindMacroIndex(sets, 9), 2);
    EXPECT_EQ(FindMacroIndex(sets, 4), 0);  // a dangling reference plays the first macro
    EXPECT_EQ(MacroIdAt(sets, 2), 9);
    EXPECT_EQ(MacroIdAt(sets, -1), 0);
    EXPECT_EQ(MacroIdAt(sets, 3), 0);
}

TEST(ConfigurationSet, KeyPathTotalFollowsTheStrings) {
    ConfigurationSet set;
    SetKeyPath(set, 3, u"abc");
    SetKeyPath(set, 2047, u"");
    // A string counts two bytes per character plus two for its terminator: "abc" takes 8 and an
    // empty one 2. Clearing differs from storing an empty string, as it removes those 2 bytes as
    // well.
    EXPECT_EQ(set.keyPathTotal, 8u + 2u);
    SetKeyPath(set, 3, u"a");
    EXPECT_EQ(set.keyPathTotal, 4u + 2u);
    ClearKeyPath(set, 2047);
    EXPECT_EQ(set.keyPathTotal, 4u);
    FreeKeyPaths(set);
    EXPECT_EQ(set.keyPathTotal, 0u);
    EXPECT_EQ(set.keyPaths.size(), 2048u);
    EXPECT_EQ(set.keyPaths[3].length, 0u);
}

TEST(ConfigurationSet, PackingSkipsStringsOfOtherKindsButKeepsTheirSpace) {
    ConfigurationSet set;
    set.image = NewDefaultImage();
    set.image->keyTable[10].kind = KindProgram;
    set.image->keyTable[20].kind = KindKey;  // was a text block once; its string stays in the table
    set.image->keyTable[600].kind = KindText;
    SetKeyPath(set, 10, u"ab");
    SetKeyPath(set, 20, u"zzzz");
    SetKeyPath(set, 600, u"c");
    const std::vector<uint8_t> area = PackKeyPaths(set.image->keyTable, set.keyPaths, set.keyPathTotal);
    ASSERT_EQ(area.size(), 6u + 10u + 4u);
    // The packed strings lie end to end, "ab" at 0 and "c" at 6. The 10 bytes of "zzzz" stay as
    // zeros at the end, not as a gap in the middle.
    const std::vector<uint8_t> expected{'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(area, expected);
    EXPECT_EQ(set.image->keyTable[10].value, 0u);
    EXPECT_EQ(set.image->keyTable[600].value, 6u);
    EXPECT_EQ(set.image->keyTable[20].value, 0u);
}

TEST(ConfigurationSet, KeysUsingMacroAsksOnlyWhenAKeyPlaysIt) {
    ConfigSets sets;
    sets.WorkingConfig.image = NewDefaultImage();
    const auto texts = test::ConfigTexts();
    test::RecordingPrompt prompt;
    MacroRecord macro;
    macro.macroId = 4;

    // The result 1 lets the deletion go ahead and 0 means the user said No. Without a question the
    // result is also 1, so the cases need the question count to show whether anyone was asked.
    EXPECT_EQ(KeysUsingMacro(sets, macro, 1, prompt, texts), 1);
    EXPECT_TRUE(prompt.questions.empty());

    sets.WorkingConfig.image->Record(1, 256) = KeyRecord{KindMacro, 0x0301, 4, 0, 0};  // record 256 is skipped
    sets.WorkingConfig.image->Record(0, 30) = KeyRecord{KindMacro, 1, 4, 0, 0};        // another profile
    EXPECT_EQ(KeysUsingMacro(sets, macro, 1, prompt, texts), 1);
    EXPECT_TRUE(prompt.questions.empty());

    sets.WorkingConfig.image->Record(1, 0x1E) = KeyRecord{KindMacro, 1, 4, 0, 0};
    prompt.answer = false;
    EXPECT_EQ(KeysUsingMacro(sets, macro, 1, prompt, texts), 0);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].first, "Keys use this macro. Delete it?");
    EXPECT_FALSE(prompt.questions[0].second);  // No is the default button
    prompt.answer = true;
    EXPECT_EQ(KeysUsingMacro(sets, macro, 1, prompt, texts), 1);
    EXPECT_EQ(sets.WorkingConfig.image->Record(1, 0x1E).kind, KindMacro);  // records are not changed here

    macro.isNew = 1;
    EXPECT_EQ(KeysUsingMacro(sets, macro, 1, prompt, texts), 1);
    EXPECT_EQ(KeysUsingMacro(sets, MacroRecord{}, -1, prompt, texts), 1);  // unknown profile: no table access
    EXPECT_EQ(prompt.questions.size(), 2u);
}

}  // namespace
}  // namespace tessel
