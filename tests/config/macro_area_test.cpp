/*
 * Pins down the byte layout of the macro area and its way back into MacroRecords. MacroAreaSizes
 * gives the buffer size, BuildMacroArea fills a buffer of that size, and ImportMacroArea reads it
 * back, so sizing has to come before building and use the same choice about names. The area is a
 * 16-byte header, one two-byte offset per macro, then a block per macro with its steps and
 * optional name. Ids are not stored, which is why import numbers macros by position. The later
 * tests feed import shortened and inconsistent areas.
 */
#include <gtest/gtest.h>

#include "config/config_locks.h"
#include "config/macro_area.h"
#include "tests/support/fakes.h"

namespace tessel {
namespace {

// Relies on a new MacroRecord starting with stepCount 0, since the count doubles as the write
// index. The steps must fit the record's own step storage.
MacroRecord Macro(uint16_t id, uint8_t playCount, std::u16string_view name, std::initializer_list<MacroStep> steps) {
    MacroRecord m;
    m.macroId = id;
    m.playCount = playCount;
    SetMacroName(m, name);
    for (const MacroStep& s : steps) m.steps[m.stepCount++] = s;
    return m;
}

// A step packs into four bytes. Byte 0 and the low nibble of byte 1 hold the delay in units of 10
// ms, bit 7 of byte 1 is set for a press, and bits 4 to 6 hold the class, numbered like the
// KeyEntry types; bytes 2 and 3 are that entry's parameters. For 125 ms the unit count is 12, or
// 0x0C, and the remaining 5 ms are lost. The field has 12 bits: 40950 ms gives 0xFFF, and 40960 ms
// gives 0x1000, which wraps to 0.
TEST(MacroArea, StepEncoding) {
    struct Case {
        const char* name;
        MacroStep step;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"A pressed: keyboard usage", {125, 0x01E, kActionPress}, {0x0C, 0xA0, 0x02, 0x04}},
        {"A released", {120, 0x01E, kActionRelease}, {0x0C, 0x20, 0x02, 0x04}},
        {"left Ctrl: modifier bit", {0, 0x01D, kActionPress}, {0x00, 0xA0, 0x01, 0x01}},
        {"right Win released", {0, 0x15C, kActionRelease}, {0x00, 0x20, 0x01, 0x80}},
        {"right mouse button: mouse class, buttons, mask 2", {50, 0x172, kActionPress}, {0x05, 0x90, 0x01, 0x02}},
        {"wheel down", {0, 0x162, kActionPress}, {0x00, 0x90, 0x05, 0xFF}},
        {"sleep: system class", {10, 0x15F, kActionPress}, {0x01, 0xC0, 0x82, 0x00}},
        {"volume up: keyboard class, media code", {0, 0x130, kActionPress}, {0x00, 0xA0, 0x02, 0xC0}},
        {"F13: no class", {0, 0x064, kActionPress}, {0x00, 0x80, 0x00, 0x00}},
        {"the largest delay that fits", {40950, 0x01E, kActionPress}, {0xFF, 0xAF, 0x02, 0x04}},
        {"beyond it the delay field wraps", {40960, 0x01E, kActionPress}, {0x00, 0xA0, 0x02, 0x04}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeMacroStep(c.step), c.bytes) << c.name;
}

// Decoding accepts more than encoding produces: volume up is written with the keyboard class and
// 0xC0, but the consumer form 0xE9 leads to the same key code. The delay is multiplied back, so
// 0x0C gives 120.
TEST(MacroArea, StepDecoding) {
    const std::array<uint8_t, 4> release{0x0C, 0x20, 0x02, 0x04};
    const MacroStep a = DecodeMacroStep(release);
    EXPECT_EQ(a.delay, 120u);
    EXPECT_EQ(a.action, kActionRelease);
    EXPECT_EQ(a.keyCode, 0x01E);
    const std::array<uint8_t, 4> consumer{0x00, 0xB0, 0xE9, 0x00};  // consumer class is decoded on import
    EXPECT_EQ(DecodeMacroStep(consumer).keyCode, 0x130);
    EXPECT_EQ(DecodeMacroStep(consumer).action, kActionPress);
    const std::array<uint8_t, 4> system{0x00, 0xC0, 0x83, 0x00};
    EXPECT_EQ(DecodeMacroStep(system).keyCode, 0x163);
}

// A block takes 4 bytes, plus 4 per step and 2 per UTF-16 unit of the name. Here that is 4 + 12 +
// 4 = 20 with the name and 16 without. An empty list still needs the 16-byte header.
TEST(MacroArea, BlockSizesOfAThreeStepMacroWithATwoCharacterName) {
    const std::vector<MacroRecord> macros{Macro(1, 1, u"ab", {{0, 0x1E, 0}, {0, 0x1E, 1}, {0, 0x30, 0}})};
    const MacroAreaSize sizes = MacroAreaSizes(macros);
    EXPECT_EQ(sizes.withNames, 16u + 2u + 20u);
    EXPECT_EQ(sizes.withoutNames, 16u + 2u + 16u);
    EXPECT_EQ(MacroAreaSizes(std::span<const MacroRecord>()).withNames, 16u);
}

// All multi-byte numbers are stored low byte first. The total is 16 for the header, 4 for two
// offsets, then blocks of 4 + 8 + 4 = 16 and 4 + 4 + 2 = 10 bytes, which makes 46, or 0x2E. The
// offsets count from the start of the area, so the second block begins at 20 + 16 = 36. Ids 3 and
// 1 appear nowhere in the bytes.
TEST(MacroArea, BuildIsExactToTheByte) {
    const std::vector<MacroRecord> macros{Macro(3, 2, u"ab", {{125, 0x1E, 0}, {0, 0x1E, 1}}),
                                          Macro(1, 255, u"Z", {{20, 0x1D, 0}})};
    const MacroAreaSize sizes = MacroAreaSizes(macros);
    std::vector<uint8_t> area(sizes.withNames);
    ASSERT_TRUE(BuildMacroArea(macros, area, true));
    const std::vector<uint8_t> expected{0xAA, 0x55, 0x2E, 0x00, 0x02, 0x00, 0x01, 0x00, 0,   0, 0,   0,
                                        0,    0,    0,    0,     // header, size 46
                                        0x14, 0x00, 0x24, 0x00,  // offsets 20 and 36
                                        0x02, 0x00, 0x02, 0x02,  // 2 steps, played twice, 2 chars
                                        0x0C, 0xA0, 0x02, 0x04, 0x00, 0x20, 0x02, 0x04, 'a', 0, 'b', 0,  //
                                        0x01, 0x00, 0xFF, 0x01,  // 1 step, 255 times, 1 char
                                        0x02, 0xA0, 0x01, 0x01, 'Z',  0};
    EXPECT_EQ(area, expected);

    std::vector<uint8_t> nameless(sizes.withoutNames);
    ASSERT_TRUE(BuildMacroArea(macros, nameless, false));
    EXPECT_EQ(nameless.size(), 40u);
    EXPECT_EQ(nameless[2], 40);
    EXPECT_EQ(nameless[6], 0);       // names not included
    EXPECT_EQ(nameless[20 + 3], 0);  // name length 0
    EXPECT_EQ(nameless[18], 32);     // second block right after the first's steps
    EXPECT_EQ(nameless[32 + 3], 0);

    // One byte short is refused before the first byte is written; the 0xEE filling makes a partial
    // write visible there.
    std::vector<uint8_t> tooSmall(sizes.withNames - 1, 0xEE);
    EXPECT_FALSE(BuildMacroArea(macros, tooSmall, true));
    EXPECT_EQ(tooSmall[0], 0xEE);
}

// What returns is what the bytes can carry: ids 9 and 2 become 1 and 2, and isNew is cleared. The
// target vector starts with five records to show that import replaces its content instead of
// adding to it.
TEST(MacroArea, ImportRestoresWhatWasBuilt) {
    const auto texts = test::ConfigTexts();
    std::vector<MacroRecord> macros{Macro(9, 4, u"first", {{130, 0x1E, 0}, {0, 0x1E, 1}}),
                                    Macro(2, 1, u"", {{1000, 0x172, 0}, {0, 0x15F, 1}, {40, 0x130, 0}})};
    macros[0].isNew = 1;
    std::vector<uint8_t> area(MacroAreaSizes(macros).withNames);
    ASSERT_TRUE(BuildMacroArea(macros, area, true));

    std::vector<MacroRecord> imported(5);
    ASSERT_EQ(ImportMacroArea(imported, area, texts), 2);
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].macroId, 1);  // ids are positions + 1
    EXPECT_EQ(imported[1].macroId, 2);
    EXPECT_EQ(imported[0].isNew, 0);
    EXPECT_EQ(imported[0].playCount, 4);
    EXPECT_EQ(MacroName(imported[0]), u"first");
    EXPECT_EQ(MacroName(imported[1]), u"Macro 2");  // a macro without a name gets a numbered one
    ASSERT_EQ(imported[1].stepCount, 3);
    EXPECT_EQ(imported[0].steps[0].delay, 130u);
    EXPECT_EQ(imported[1].steps[0].keyCode, 0x172);
    EXPECT_EQ(imported[1].steps[1].keyCode, 0x15F);
    EXPECT_EQ(imported[1].steps[1].action, kActionRelease);
    EXPECT_EQ(imported[1].steps[2].keyCode, 0x130);
}

// Without stored names, macros that do have names still come back numbered. The first macro has no
// steps, so its block is just the 4-byte head.
TEST(MacroArea, ImportWithoutNamesNumbersTheMacros) {
    const auto texts = test::ConfigTexts();
    const std::vector<MacroRecord> macros{Macro(5, 1, u"x", {}), Macro(6, 1, u"y", {{0, 0x1E, 0}})};
    std::vector<uint8_t> area(MacroAreaSizes(macros).withoutNames);
    ASSERT_TRUE(BuildMacroArea(macros, area, false));
    std::vector<MacroRecord> imported;
    ASSERT_EQ(ImportMacroArea(imported, area, texts), 2);
    EXPECT_EQ(MacroName(imported[0]), u"Macro 1");
    EXPECT_EQ(MacroName(imported[1]), u"Macro 2");
    EXPECT_EQ(imported[0].macroId, 1);
    EXPECT_EQ(imported[1].macroId, 2);
}

TEST(MacroArea, ImportReadsOnlyInsideTheArea) {
    const auto texts = test::ConfigTexts();
    const std::vector<MacroRecord> macros{Macro(1, 3, u"name", {{0, 0x1E, 0}, {0, 0x1E, 1}, {0, 0x30, 0}})};
    std::vector<uint8_t> area(MacroAreaSizes(macros).withNames);
    ASSERT_TRUE(BuildMacroArea(macros, area, true));
    std::vector<MacroRecord> imported;
    // Tries every shorter length of the 42-byte area. The first step starts at 16 + 2 + 4 = 22, so
    // the number of steps must fit in what remains after that: a cut at 27 leaves room for one
    // step, which ends at 26. Below 22 the block head itself is incomplete and no steps may be
    // reported.
    for (std::size_t cut = 0; cut < area.size(); ++cut) {
        const std::vector<uint8_t> shorter(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(cut));
        const int count = ImportMacroArea(imported, shorter, texts);
        EXPECT_EQ(count, cut < 18 ? 0 : 1) << cut;  // the header and one offset must be inside
        if (count == 1) {
            EXPECT_LE(22u + imported[0].stepCount * 4u, std::max<std::size_t>(cut, 22u)) << cut;
        }
    }
    // A block offset beyond the area, a count beyond 100, a step count beyond 2000.
    std::vector<uint8_t> hostile(area);
    hostile[16] = 0xFF;
    hostile[17] = 0xFF;
    ASSERT_EQ(ImportMacroArea(imported, hostile, texts), 1);
    EXPECT_EQ(imported[0].stepCount, 0);
    EXPECT_EQ(MacroName(imported[0]), u"Macro 1");
    // The size field stays 0 here and import still proceeds, so it goes by the length of the span
    // it is given. The count 0x012C is cut to 100, the limit for macros.
    std::vector<uint8_t> many(16 + 2 * 300, 0);
    many[0] = 0xAA;
    many[1] = 0x55;
    many[4] = 0x2C;
    many[5] = 0x01;  // 300 macros claimed
    EXPECT_EQ(ImportMacroArea(imported, many, texts), 100);
    // The step count is limited by the bytes after the block head: (42 - 22) / 4 = 5. Three of
    // these are the real steps, and the other two are read from the name's bytes.
    std::vector<uint8_t> longSteps(area);
    longSteps[18] = 0xFF;
    longSteps[19] = 0xFF;
    ASSERT_EQ(ImportMacroArea(imported, longSteps, texts), 1);
    EXPECT_EQ(imported[0].stepCount, (area.size() - 22) / 4);
    std::vector<uint8_t> wrongMagic(area);
    wrongMagic[0] = 0;
    EXPECT_EQ(ImportMacroArea(imported, wrongMagic, texts), 0);
    EXPECT_TRUE(imported.empty());
}

// The overloads that take ConfigSets must read the applied macros, not the ones being edited. The
// two lists differ in size to tell them apart: the applied one needs 30 bytes, while the working
// one would need 34.
TEST(MacroArea, SizesAndBuildOverTheAppliedSnapshot) {
    ConfigSets sets;
    sets.AppliedConfig.macros = {Macro(1, 1, u"ab", {{0, 0x1E, 0}})};
    sets.WorkingConfig.macros = {Macro(1, 1, u"abcdef", {})};
    EXPECT_EQ(MacroAreaSizes(sets).withNames, 16u + 2u + 8u + 4u);
    std::vector<uint8_t> area(30);
    ASSERT_TRUE(BuildMacroArea(sets, area, true));
    EXPECT_EQ(area[2], 30);
}

}  // namespace
}  // namespace tessel
