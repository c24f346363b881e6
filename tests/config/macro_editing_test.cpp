/*
 * Covers the rules the macro editor applies to what a user types or drags: choosing ids and names
 * for new macros, limiting play counts, delays and name lengths, and reordering steps. Typed text
 * first goes through ParseTypedNumber, whose result is then limited by ClampPlayCount or
 * DelayFromTyped. CreateNextMacro joins the id search and the name search. The last test covers
 * the option to record delays, which is kept in a settings store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "config/macro_editing.h"
#include "config/record_delay_option.h"
#include "tests/support/fakes.h"

namespace tessel {
namespace {

MacroRecord Macro(uint16_t id, std::u16string_view name = u"") {
    MacroRecord m;
    m.macroId = id;
    SetMacroName(m, name);
    return m;
}

// The search looks for a gap in 1 to 100, whatever the order of the list. Ids outside that range
// do not use up a slot, so {0, 101, 500, 1} gives 2. With no gap left the result is
// kNoFreeMacroId, which callers must check before they use it as an id.
TEST(MacroEditing, NewMacroTakesTheLowestFreeId) {
    struct Case {
        const char* name;
        std::vector<uint16_t> ids;
        uint16_t expected;
    };
    std::vector<uint16_t> all(kMaxMacros);
    for (int i = 0; i < kMaxMacros; ++i) all[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i + 1);
    const Case cases[] = {
        {"empty list", {}, 1},
        {"ids 1, 2 and 4", {1, 2, 4}, 3},
        {"order does not matter", {4, 1, 2}, 3},
        {"id 1 free", {2, 3}, 1},
        {"ids outside 1..100 take nothing", {0, 101, 500, 1}, 2},
        {"all 100 ids used", all, kNoFreeMacroId},
    };
    for (const Case& c : cases) {
        std::vector<MacroRecord> macros;
        for (const uint16_t id : c.ids) macros.push_back(Macro(id));
        EXPECT_EQ(LowestFreeMacroId(macros), c.expected) << c.name;
    }
}

// Parsing skips leading blanks, accepts a sign and stops at the first character that is not a
// digit, so " 7x" is 7 and "abc" is 0. Clamping to 1..255 follows, which turns an empty field into
// 1. Numbers too large for 32 bits must keep their sign to end up at the right limit.
TEST(MacroEditing, TypedPlayCounts) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"300", 255}, {"0", 1},  {"12", 12},           {"255", 255},        {"1", 1}, {"", 1}, {"abc", 1}, {" 7x", 7},
        {"-5", 1},    {"+9", 9}, {"99999999999", 255}, {"-99999999999", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampPlayCount(ParseTypedNumber(c.text)), c.expected) << c.text;
}

// A delay is rounded down to a multiple of 10 ms and limited to 40000, which stays within the
// 40950 ms a macro step can encode. The limit is tested on the typed value before rounding: 40009
// would round to 40000, yet it is still reported as too long. Negative input becomes 0 without
// that report.
TEST(MacroEditing, TypedDelays) {
    struct Case {
        const char* text;
        uint32_t delay;
        bool tooLong;
    };
    const Case cases[] = {
        {"12345", 12340, false}, {"50000", 40000, true}, {"40000", 40000, false},
        {"40001", 40000, true},  {"40009", 40000, true}, {"9", 0, false},
        {"0", 0, false},         {"-20", 0, false},      {"99999999999", 40000, true},
    };
    for (const Case& c : cases) {
        const TypedDelay delay = DelayFromTyped(ParseTypedNumber(c.text));
        EXPECT_EQ(delay.delay, c.delay) << c.text;
        EXPECT_EQ(delay.tooLong, c.tooLong) << c.text;
    }
    const test::TableTexts texts({{"MACRO_ACTION_ERR_DELAY_MAX", "At most %d ms."}, {"MACRO_ERR_MAX", "Only %d."}});
    EXPECT_EQ(DelayTooLongMessage(texts), "At most 40000 ms.");
    EXPECT_EQ(TooManyMacrosMessage(texts), "Only 100.");
}

// The limit counts UTF-16 units. With 248 letters before it, a pair would occupy units 249 and
// 250, so cutting at 249 would leave half of it behind; the whole pair is dropped and 248 units
// remain. After 247 letters the pair ends exactly at 249 and stays. MakeNewMacro applies the same
// cut.
TEST(MacroEditing, NamesAreCutTo249Characters) {
    const std::u16string pair = u"\U0001F600";  // one character, two UTF-16 units
    struct Case {
        const char* name;
        std::u16string typed;
        std::u16string expected;
    };
    const Case cases[] = {
        {"short name kept", u"Combo", u"Combo"},
        {"exactly 249 kept", std::u16string(249, u'x'), std::u16string(249, u'x')},
        {"300 cut to 249", std::u16string(300, u'y'), std::u16string(249, u'y')},
        {"a surrogate pair across the limit goes whole", std::u16string(248, u'z') + pair + u"tail",
         std::u16string(248, u'z')},
        {"a surrogate pair just inside the limit stays", std::u16string(247, u'z') + pair + u"tail",
         std::u16string(247, u'z') + pair},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutMacroName(c.typed), c.expected) << c.name;
        const MacroRecord macro = MakeNewMacro(c.typed, 7);
        EXPECT_EQ(MacroName(macro), c.expected) << c.name;
        EXPECT_EQ(macro.macroId, 7) << c.name;
        EXPECT_EQ(macro.isNew, 1) << c.name;
        EXPECT_EQ(macro.playCount, 1) << c.name;
        EXPECT_EQ(macro.stepCount, 0) << c.name;
    }
}

// The counter belongs to the caller and holds the last number used, so it is raised before a name
// is tried: 2 leads to "Macro 3" and is left at 3.
TEST(MacroEditing, NewMacroNames) {
    int counter = 5;
    EXPECT_EQ(NextNewMacroName({}, counter, u"Macro "), u"Macro 1") << "an empty list restarts the numbering";

    std::vector<MacroRecord> macros{Macro(1, u"Macro 1"), Macro(2, u"Macro 2")};
    counter = 2;
    EXPECT_EQ(NextNewMacroName(macros, counter, u"Macro "), u"Macro 3");
    EXPECT_EQ(counter, 3);

    // A candidate that begins an entry's name, ignoring case, is skipped.
    macros = {Macro(1, u"macro 10"), Macro(2, u"MACRO 2x")};
    // "Macro 1" begins "macro 10" and "Macro 2" begins "MACRO 2x", so both are passed over
    // although neither name is in the list as such.
    counter = 0;
    EXPECT_EQ(NextNewMacroName(macros, counter, u"Macro "), u"Macro 3");
}

// Id and name number are found separately. They are both 3 here because id 3 is the gap in 1, 2, 4
// and the counter stood at 2. A full list gives an empty optional, so the result must be tested
// before use.
TEST(MacroEditing, CreatingTheNextMacro) {
    std::vector<MacroRecord> macros{Macro(1, u"Macro 1"), Macro(2, u"Macro 2"), Macro(4, u"Jump")};
    int counter = 2;
    const auto created = CreateNextMacro(macros, counter, u"Macro ");
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->macroId, 3);
    EXPECT_EQ(MacroName(*created), u"Macro 3");
    EXPECT_EQ(created->isNew, 1);

    std::vector<MacroRecord> full;
    for (int i = 1; i <= kMaxMacros; ++i) full.push_back(Macro(static_cast<uint16_t>(i), u"m"));
    EXPECT_FALSE(CreateNextMacro(full, counter, u"Macro ").has_value());
}

// The target is the row's index after the move, so moving 0 to 2 in a list of three puts it last.
// The return value is the row to keep selected: the new index, or the old one unchanged when
// either index is outside the list. The delays serve as row labels, since each of them is
// different.
TEST(MacroEditing, MovingAStepKeepsItsDelay) {
    const std::vector<MacroStep> rows{
        {10, 0x01E, kActionPress}, {20, 0x01E, kActionRelease}, {30, 0x030, kActionPress}};
    struct Case {
        const char* name;
        int from;
        int to;
        int result;
        std::vector<uint32_t> delays;
    };
    const Case cases[] = {
        {"to the top", 2, 0, 0, {30, 10, 20}},
        {"one down", 0, 1, 1, {20, 10, 30}},
        {"to the bottom", 0, 2, 2, {20, 30, 10}},
        {"outside the list: nothing moves", 1, 3, 1, {10, 20, 30}},
        {"no row: nothing moves", -1, 0, -1, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        std::vector<MacroStep> moved = rows;
        EXPECT_EQ(MoveStep(moved, c.from, c.to), c.result) << c.name;
        std::vector<uint32_t> delays;
        for (const MacroStep& s : moved) delays.push_back(s.delay);
        EXPECT_EQ(delays, c.delays) << c.name;
    }
}

// The setting is stored under the translated label itself, so switching language looks up another
// name and finds nothing there until it is written. Turning the option off stores "0" and keeps
// the entry; it reads the same as a missing one.
TEST(RecordDelayOption, KeptPerLanguage) {
    MemorySettingsStore store;
    const test::TableTexts english(std::map<std::string, std::string>{{"MACRO_ACTION_RECORD_DELAY", "Record delays"}});
    const test::TableTexts french(
        std::map<std::string, std::string>{{"MACRO_ACTION_RECORD_DELAY", "Enregistrer les délais"}});

    EXPECT_FALSE(ReadRecordDelayOption(store, english)) << "missing reads as off";
    ASSERT_TRUE(WriteRecordDelayOption(store, english, true));
    EXPECT_TRUE(ReadRecordDelayOption(store, english));
    EXPECT_FALSE(ReadRecordDelayOption(store, french)) << "another language keeps its own setting";
    EXPECT_EQ(GetProfileString(store, "Record delays"), "1");

    ASSERT_TRUE(WriteRecordDelayOption(store, english, false));
    EXPECT_EQ(GetProfileString(store, "Record delays"), "0");
    EXPECT_FALSE(ReadRecordDelayOption(store, english));

    store.SetAvailable(false);
    EXPECT_FALSE(WriteRecordDelayOption(store, french, true)) << "a store that cannot be written says so";
}

}  // namespace
}  // namespace tessel
