/*
 * Checks the lighting rules that work on plain values, without a keyboard or files. They cover the
 * mapping between effect numbers and the code and direction in a record, the lines of the effect
 * list, the groups shown for an effect at a given moment, the decoding of a record into a state,
 * and the palettes, presets and number boxes. Most tests are tables of named rows run through one
 * loop, so a new case is a new row and its name appears in the failure message. Decoding works on
 * a state that already exists, so the values held before the call are part of those tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lighting/decoded_lighting.h"
#include "lighting/effect_table.h"
#include "lighting/lighting_palettes.h"
#include "lighting/lighting_visibility.h"

namespace tessel {
namespace {

// --- Effect number <-> code and direction ------------------------------------------------------------------

struct EffectRow {
    const char* name;
    int number;
    uint8_t code;
    // Nothing means that the effect writes no direction, which differs from writing 0.
    std::optional<uint8_t> direction;
};

// Effect number and code are not the same thing: 2 and 6 share code 2, and 4 and 7 share code 4,
// told apart by direction. The numbers of each pair must therefore never be used as codes without
// the table.
TEST(EffectTable, NumbersGiveTheirCodeAndDirection) {
    const EffectRow rows[] = {
        {"effect 6 is code 2 reversed", 6, 2, 0xFF},
        {"effect 7 is code 4 forward", 7, 4, 0},
        {"effect 4 writes 0xFF", 4, 4, 0xFF},
        {"effect 2 writes 0", 2, 2, 0},
        {"effect 10 writes no direction", 10, 10, std::nullopt},
        {"effect 17 writes no direction", 17, 17, std::nullopt},
        {"effect 15 writes 0", 15, 15, 0},
    };
    for (const EffectRow& row : rows) {
        const EffectEntry* entry = FindEffect(row.number);
        // Must stop the test on null, as the entry is read right after.
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->code, row.code) << row.name;
        EXPECT_EQ(entry->direction, row.direction) << row.name;
    }
    // 8 is a gap inside the range of numbers, while 0 and 19 lie at its ends; a lookup that
    // indexed by number without checking would go wrong on them.
    EXPECT_EQ(FindEffect(8), nullptr);
    EXPECT_EQ(FindEffect(0), nullptr);
    EXPECT_EQ(FindEffect(19), nullptr);
}

struct CodeRow {
    const char* name;
    int code;
    int direction;
    std::optional<int> effect;  // nothing: the selection is left as it was
};

// The way back from a record to an effect. For the shared codes 2 and 4 the direction has to be
// exactly 0 or 0xFF, and another value such as 5 selects nothing. Note that the forward form of
// code 4 is effect 7, not effect 4. Code 15 belongs to one effect, so its direction is ignored.
TEST(EffectTable, CodeAndDirectionSelectAnEffect) {
    const CodeRow rows[] = {
        {"code 2 forward is effect 2", 2, 0, 2},
        {"code 2 reversed is effect 6", 2, 0xFF, 6},
        {"code 2 with direction 5 keeps the line", 2, 5, std::nullopt},
        {"code 4 forward is effect 7", 4, 0, 7},
        {"code 4 reversed is effect 4", 4, 0xFF, 4},
        {"code 4 with direction 1 keeps the line", 4, 1, std::nullopt},
        {"code 15 is effect 15 whatever the direction", 15, 7, 15},
        {"code 8 is no effect", 8, 0, std::nullopt},
        {"code 0 is no effect", 0, 0, std::nullopt},
    };
    for (const CodeRow& row : rows) EXPECT_EQ(EffectNumberOfCode(row.code, row.direction), row.effect) << row.name;
}

TEST(EffectList, LinesSkipEmptyEntriesAndFindTheFirstMatch) {
    EffectList list{};
    list[0] = 1;
    list[1] = 2;
    list[2] = 0;
    list[3] = 3;
    list[4] = 2;
    const EffectLines lines = LinesOf(list);
    EXPECT_EQ(lines.count, 4);
    EXPECT_EQ(LineOfEffect(lines, 3), 2);
    EXPECT_EQ(LineOfEffect(lines, 2), 1);
    EXPECT_EQ(LineOfEffect(lines, 9), std::nullopt);
    EXPECT_EQ(EffectOfLine(lines, 3), 2);
    // With four lines the valid ones are 0 to 3, so 4 and -1 are the nearest values outside and
    // must give nothing.
    EXPECT_EQ(EffectOfLine(lines, 4), std::nullopt);
    EXPECT_EQ(EffectOfLine(lines, -1), std::nullopt);
}

// --- Visibility --------------------------------------------------------------------------------------------

struct VisibilityRow {
    const char* name;
    LightingMoment moment;
    int effect;
    LightingGroup group;
    bool shown;
};

// The moment matters as well as the effect. The breathing group of effect 15 appears on a refresh
// but not on choosing or opening, and the colour label of effect 3 is missing just on opening. A
// change to one moment should therefore be checked against the other two.
TEST(Visibility, TheTableDecidesEachGroup) {
    using enum LightingGroup;
    using M = LightingMoment;
    const VisibilityRow rows[] = {
        {"effect 15 chosen: no breathing group", M::Select, 15, BreathingColour, false},
        {"effect 15 refreshed: breathing group", M::Refresh, 15, BreathingColour, true},
        {"effect 15 opened: no breathing group", M::Open, 15, BreathingColour, false},
        {"effect 10 at every moment: breathing group", M::Open, 10, BreathingColour, true},
        {"effect 17: grid pictures", M::Select, 17, GridPictures, true},
        {"effect 17: no speed", M::Select, 17, Speed, false},
        {"effect 17: brightness", M::Select, 17, Brightness, true},
        {"effect 1: speed", M::Refresh, 1, Speed, true},
        {"effect 1: no grid", M::Refresh, 1, GridPictures, false},
        {"effect 3 chosen: colour label", M::Select, 3, ColourLabel, true},
        {"effect 3 opened: no colour label", M::Open, 3, ColourLabel, false},
        {"effect 3 refreshed: colour label", M::Refresh, 3, ColourLabel, true},
        {"effect 3: single palette", M::Open, 3, SinglePalette, true},
        {"effect 3: no speed", M::Open, 3, Speed, false},
        {"effect 16: reactive group and label", M::Open, 16, ReactiveColour, true},
        {"effect 16 opened: colour label", M::Open, 16, ColourLabel, true},
        {"effect 5: light palettes", M::Refresh, 5, LightPalettes, true},
        {"effect 5: no speed", M::Refresh, 5, Speed, false},
        {"effect 18: direction", M::Select, 18, Direction, true},
        {"effect 2: no direction", M::Select, 2, Direction, false},
        {"effect 6: speed", M::Select, 6, Speed, true},
        {"effect 5: its user-mode group", M::Select, 5, UserModes, true},
        {"effect 10: no switch button", M::Open, 10, SwitchButton, false},
        {"effect 8 (unknown): the effect list stays", M::Refresh, 8, EffectList, true},
        {"effect 8 (unknown): no brightness", M::Refresh, 8, Brightness, false},
    };
    for (const VisibilityRow& row : rows) {
        // The group name is added to the message because the row name does not always spell it
        // out.
        EXPECT_EQ(VisibleGroups(row.moment, row.effect).Has(row.group), row.shown)
            << row.name << " (" << GroupName(row.group) << ")";
    }
}

TEST(Visibility, NeverShownGroupsStayHiddenAndUserModesOnlyForThePerKeyEffect) {
    using enum LightingGroup;
    // Goes through the real table at each of the three moments, so an effect added later is held
    // to the same rules without a new row here.
    for (const EffectEntry& e : EffectTable()) {
        for (const LightingMoment m : {LightingMoment::Select, LightingMoment::Open, LightingMoment::Refresh}) {
            const LightingGroups groups = VisibleGroups(m, e.number);
            // These five groups stay hidden for every effect in the table, at each moment.
            for (const LightingGroup g : {StaticColour, Trigger, SecondColour, ThirdColour, SwitchButton})
                EXPECT_FALSE(groups.Has(g)) << "effect " << e.number << ": " << GroupName(g);
            // An equality and not a plain expectation: the user modes must be shown for effect 5
            // and must be hidden for the others.
            EXPECT_EQ(groups.Has(UserModes), e.number == 5) << "effect " << e.number << ": only the per-key effect";
            // The effect list is what lets the user move on to another effect, so no effect in the
            // table may hide it.
            EXPECT_TRUE(groups.Has(EffectList) && groups.Has(Brightness)) << "effect " << e.number;
        }
    }
}

// --- Decoding ----------------------------------------------------------------------------------------------

LightingRecordBytes Record(std::initializer_list<std::pair<std::size_t, uint8_t>> bytes) {
    // Bytes that are not listed are zero, so a test names just the offsets it cares about.
    LightingRecordBytes r{};
    for (const auto& [at, value] : bytes) r[at] = value;
    return r;
}

TEST(Decode, FieldsComeFromTheirOffsets) {
    DecodedLighting s;
    DecodeLighting(Record({{0, 3},
                           {1, 4},
                           {2, 1},
                           {3, 0xFF},
                           {4, 1},
                           {5, 10},
                           {6, 20},
                           {7, 30},
                           {8, 6},
                           {9, 7},
                           {10, 5},
                           {15, 9},
                           {17, 7},
                           {23, 2},
                           {25, 1},
                           {28, 1},
                           {32, 9}}),
                   s);
    EXPECT_EQ(s.effectCode, 3);
    EXPECT_EQ(s.brightness, 4);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.direction, 0xFF);
    EXPECT_TRUE(s.multicolour);
    // The bytes 10, 20, 30 at offsets 5 to 7 are red, green and blue, with red in the lowest byte:
    // 0x0A, 0x14, 0x1E gives 0x1E140A. The three colours below come from the same bytes.
    EXPECT_EQ(s.staticColour, 0x1E140Au);
    EXPECT_EQ(s.reactiveColour, 0x1E140Au);
    EXPECT_EQ(s.breathingColour, 0x1E140Au);
    // The palette is not in record order: entry 0 is read from offset 10, entry 1 from offset 4,
    // and the last from offset 9. PaletteOffset gives the same positions and the two must agree.
    EXPECT_EQ(s.palette, (std::array<int, 7>{5, 1, 10, 20, 30, 6, 7}));
    EXPECT_EQ(s.reportRate, 3);  // 9 reads as the highest rate
    EXPECT_EQ(s.gridColour, 0);  // 7 reads as red
    EXPECT_EQ(s.userMode, 2);
    // One colour has just its lowest byte set and the other just its highest, so a reversed byte
    // order would show.
    EXPECT_EQ(s.second, 1u);
    EXPECT_TRUE(s.secondMulticolour);
    EXPECT_EQ(s.third, 0x090000u);
    EXPECT_FALSE(s.thirdMulticolour);
}

struct KeptFieldRow {
    const char* name;
    LightingRecordBytes record;
    bool reactiveMulticolour;  // from a state that had it set
    bool singleKey;            // from a state that had grid trigger
    bool grid;
};

// DecodeLighting does not reset these fields. A zero at +18 clears the multicolour flag under code
// 7 but not under code 16, and a value at +19 other than 0 or 1 leaves the trigger alone.
TEST(Decode, ReactiveFlagAndTriggerChangeOnlyUnderTheirConditions) {
    const KeptFieldRow rows[] = {
        {"code 7 with +18 = 0 clears the flag", Record({{0, 7}, {18, 0}, {19, 5}}), false, false, true},
        {"code 7 with +18 = 2 keeps it", Record({{0, 7}, {18, 2}, {19, 5}}), true, false, true},
        {"code 16 with +18 = 0 keeps it", Record({{0, 16}, {18, 0}, {19, 5}}), true, false, true},
        {"+19 = 0 gives single key", Record({{0, 16}, {19, 0}}), true, true, false},
        {"+19 = 1 gives grid", Record({{0, 16}, {19, 1}}), true, false, true},
        {"+19 = 2 keeps the trigger", Record({{0, 16}, {19, 2}}), true, false, true},
    };
    for (const KeptFieldRow& row : rows) {
        // A new state for each row, since the decoded fields can keep what an earlier record left
        // behind.
        DecodedLighting s;
        s.reactiveMulticolour = true;
        s.triggerGrid = true;
        DecodeLighting(row.record, s);
        EXPECT_EQ(s.reactiveMulticolour, row.reactiveMulticolour) << row.name;
        EXPECT_EQ(s.triggerSingleKey, row.singleKey) << row.name;
        EXPECT_EQ(s.triggerGrid, row.grid) << row.name;
    }
}

// --- Palettes, presets, number boxes -----------------------------------------------------------------------

TEST(Palettes, LinesPresetsAndOffsets) {
    // The last palette has eight lines, the first seven, and index 7 is past the end and gives an
    // empty list. Colours hold red in the low byte, so 0x0000FF is red and 0xFFFF00 is blue plus
    // green.
    EXPECT_EQ(PaletteLines(0).size(), 7u);
    EXPECT_EQ(PaletteLines(0)[2], 0x0000FFu);  // red
    EXPECT_EQ(PaletteLines(6).size(), 8u);
    EXPECT_EQ(PaletteLines(6)[7], 0xFFFF00u);  // cyan
    EXPECT_TRUE(PaletteLines(7).empty());
    EXPECT_EQ(PaletteOffset(0), 10u);
    EXPECT_EQ(PaletteOffset(1), 4u);
    EXPECT_EQ(PaletteOffset(6), 9u);
    EXPECT_EQ(PresetOf(3), (PresetColour{0, 126, 255}));
    EXPECT_EQ(PresetOf(8), (PresetColour{174, 0, 255}));
    // Presets count from 1, so 0 is not the first one, and 9 is one past the last.
    EXPECT_EQ(PresetOf(0), std::nullopt);
    EXPECT_EQ(PresetOf(9), std::nullopt);
}

// Nothing means that the text in the box is left as typed. That holds for 255 itself, for an empty
// box, for letters and for a negative number.
TEST(NumberBox, ValuesFrom256BecomeTheMaximum) {
    // The long row of nines does not fit any built-in integer type, so the conversion must treat
    // overflow as too large and not as text that is no number.
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"300", "255"},
        {"256", "255"},
        {"255", std::nullopt},
        {"12", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999999", "255"},
        {"-5", std::nullopt},
    };
    for (const auto& [text, replacement] : rows) EXPECT_EQ(NumberBoxReplacement(text), replacement) << text;
}

}  // namespace
}  // namespace tessel
