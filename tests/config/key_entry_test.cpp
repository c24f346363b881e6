/*
 * Follows a key assignment through its three forms: the KeyRecord in the configuration image, the
 * KeyEntry at an LED position of the keyboard's matrix, and the mark and tooltip on a key button.
 * The first tests go from record to entry and back, with the simulator's factory matrix as the
 * reference for what counts as unassigned. The fixture tests then write records into the working
 * configuration, run a refresh or reset, and read the outcome from a recording sink. Import
 * numbers macros as list position plus one, so a round trip needs ids that follow that numbering.
 */
#include <gtest/gtest.h>

#include "config/config_locks.h"
#include "config/key_button_map.h"
#include "config/key_codes.h"
#include "config/key_download.h"
#include "config/key_entry.h"
#include "config/key_tooltips.h"
#include "portmux/sim/sim_factory_matrix.h"
#include "tests/support/fakes.h"

namespace tessel {
namespace {

// A result of 0 means that no key matches. Type 1 is the mouse: p1 1 takes a single button bit, so
// mask 3 gives 0, and p1 5 takes a wheel step of 1 or 0xFF, which is -1 as a signed byte. Type 2
// with p1 1 reads p2 as modifier bits and the lowest set bit wins: 0x06 has bits 1 and 2 and gives
// 0x02A, the key of bit 1. Volume up is reached from both {2, 2, 0xC0} and {3, 0xE9, 0x00}, so the
// code alone does not tell which entry it came from.
TEST(KeyEntry, KeyCodeOfEntry) {
    struct Case {
        KeyEntry entry;
        uint16_t code;
    } cases[] = {
        {{0, 0, 0}, 0},           {{1, 1, 1}, 0x171},       {{1, 1, 2}, 0x172},       {{1, 1, 4}, 0x173},
        {{1, 1, 3}, 0},           {{1, 5, 0x01}, 0x161},    {{1, 5, 0xFF}, 0x162},    {{1, 5, 2}, 0},
        {{2, 1, 0x01}, 0x01D},    {{2, 1, 0x06}, 0x02A},    {{2, 1, 0x80}, 0x15C},    {{2, 1, 0}, 0},
        {{2, 7, 0x10}, 0x11D},    {{2, 2, 0x04}, 0x01E},    {{2, 2, 0x48}, 0x045},    {{2, 2, 0x46}, 0x137},
        {{2, 2, 0xC0}, 0x130},    {{3, 0xE9, 0x00}, 0x130}, {{3, 0x83, 0x01}, 0x16D}, {{3, 0x00, 0x00}, 0},
        {{4, 0x81, 0x00}, 0x15E}, {{4, 0x83, 0x00}, 0x163}, {{4, 0x81, 0x01}, 0},     {{5, 1, 3}, 0},
        {{6, 0xA2, 0}, 0x200},    {{6, 0xA2, 8}, 0x208},    {{6, 0xA1, 8}, 0},        {{7, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeOfEntry(c.entry), c.code)
            << int(c.entry.type) << "," << int(c.entry.p1) << "," << int(c.entry.p2);
    }
}

// The fallback depends on the kind. Default, program, an unknown media function and an unknown
// kind return def, a text block returns {0, 0, 0}, and a KindKey code without a keyboard usage
// returns {2, 2, 0}. The caller supplies the macro's list position because the record holds an id:
// value 7 with position 2 gives p2 2.
TEST(KeyEntry, RecordToEntry) {
    const KeyEntry def{2, 2, 0x04};
    struct Case {
        const char* name;
        KeyRecord record;
        int macroPosition;
        KeyEntry entry;
    };
    // The same key can be sent in two ways: KindKey with code 0x130 becomes {2, 2, 0xC0}, while
    // KindMedia 6 becomes {3, 0xE9, 0x00}. Consumer usages are split low byte first, so usage
    // 0x018A is stored as 0x8A, 0x01. The code 0x1001E would become 0x001E, the A key, if it were
    // narrowed to 16 bits before the lookup.
    const Case cases[] = {
        {"default keeps the key as it is", {KindDefault, 0, 0x99, 0, 0}, 0, def},
        {"program launch keeps the key as it is", {KindProgram, 0, 40, 0, 0}, 0, def},
        {"disabled", {KindDisabled, 0, 0, 0, 0}, 0, {0, 0, 0}},
        {"text block disables it on the keyboard", {KindText, 0, 40, 0, 0}, 0, {0, 0, 0}},
        {"left Ctrl: modifier bit 0", {KindKey, 0, 0x01D, 0, 0}, 0, {2, 1, 0x01}},
        {"right Alt: modifier bit 6", {KindKey, 0, 0x138, 0, 0}, 0, {2, 1, 0x40}},
        {"right Win: modifier bit 7", {KindKey, 0, 0x15C, 0, 0}, 0, {2, 1, 0x80}},
        {"Print Screen: keyboard usage", {KindKey, 0, 0x137, 0, 0}, 0, {2, 2, 0x46}},
        {"power: a system key has no keyboard usage", {KindKey, 0, 0x15E, 0, 0}, 0, {2, 2, 0x00}},
        {"volume up sends its media device code", {KindKey, 0, 0x130, 0, 0}, 0, {2, 2, 0xC0}},
        {"right mouse button", {KindKey, 0, 0x172, 0, 0}, 0, {1, 1, 0x02}},
        {"wheel down", {KindKey, 0, 0x162, 0, 0}, 0, {1, 5, 0xFF}},
        {"a code above 16 bits is not cut down to A", {KindKey, 0, 0x1001E, 0, 0}, 0, {2, 2, 0x00}},
        {"macro plays its position in the list", {KindMacro, 3, 7, 0, 0}, 2, {5, 1, 2}},
        {"stop macro", {KindStopMacro, 0, 0, 0, 0}, 0, {5, 2, 0}},
        {"media function: consumer usage", {KindMedia, 0, 6, 0, 0}, 0, {3, 0xE9, 0x00}},
        {"last media function: two-byte usage", {KindMedia, 0, 17, 0, 0}, 0, {3, 0x8A, 0x01}},
        {"no such media function keeps the key as it is", {KindMedia, 0, 18, 0, 0}, 0, def},
        {"keyboard function", {KindFunction, 0, 10, 0, 0}, 0, {5, 5, 10}},
        {"unknown kind keeps the key as it is", {9, 0, 1, 0, 0}, 0, def},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryOfRecord(c.record, def, c.macroPosition), c.entry) << c.name;
}

// Serves as the default matrix in these tests: a position that equals it counts as not assigned.
KeyMatrix FactoryMatrix() { return KeyMatrixFromBytes(sim::FactoryDefaultMatrix()); }

// Translation and import depend on LED index, scan code and record index naming the same key, so a
// wrong row in KeyButtonMap would put an assignment on a neighbouring key.
TEST(KeyEntry, EveryKeyButtonSitsAtItsLedInTheKeyboardsMatrix) {
    const KeyMatrix matrix = FactoryMatrix();
    for (const KeyButton& key : KeyButtonMap) {
        // Buttons with such an index have no slot in the matrix, and using it as a subscript would
        // read past the end.
        if (key.ledIndex >= kLedCount) continue;
        EXPECT_EQ(KeyCodeOfEntry(matrix[key.ledIndex]), key.scanCode) << key.controlId;
        EXPECT_EQ(RecordIndexOf(key.scanCode), key.recordIndex);
    }
}

// Produces the byte form that ImportKeyBlock takes. The base is copied, so the default matrix a
// test compares against stays unchanged. Each int is an LED index and must be below kLedCount; if
// an index is repeated, the later entry wins.
std::array<uint8_t, kKeyBlockSize> WithEntries(const KeyMatrix& base,
                                               std::initializer_list<std::pair<int, KeyEntry>> changes) {
    KeyMatrix m = base;
    for (const auto& [k, e] : changes) m[static_cast<std::size_t>(k)] = e;
    return KeyMatrixToBytes(m);
}

// Import compares positions with the default matrix and fills in a record where they differ. An
// entry that matches no known key or function becomes KindDisabled, not KindDefault, so the key
// still shows as changed. Position 61, for example, holds {5, 1, 3} and turns record 0x1E into
// KindMacro with value 4, the id that a macro at position 3 gets when the macro list is imported.
TEST(KeyEntry, ImportKeyBlock) {
    const KeyMatrix def = FactoryMatrix();
    // Positions are LED indices: 61 A, 86 B, 84 C, 63 D, 43 E, 64 F, 65 G, 66 H, 48 I, 74 G1, 67 J, 68 K.
    const auto read = WithEntries(def, {{61, {5, 1, 3}},
                                        {86, {3, 0xE9, 0x00}},
                                        {84, {3, 0x34, 0x12}},
                                        {63, {5, 2, 0}},
                                        {43, {5, 5, 7}},
                                        {64, {1, 1, 4}},
                                        {65, {1, 1, 3}},
                                        {66, {2, 2, 0x05}},
                                        {48, {2, 2, 0xF0}},
                                        {74, {2, 1, 0x22}},
                                        {67, {0, 0, 0}},
                                        {68, {9, 9, 9}}});
    std::array<KeyRecord, kRecordsPerBlock> block{};
    block[0x10].kind = KindKey;  // stale content is reset first
    ImportKeyBlock(block, read, def);
    // Captures the block by reference and so sees the imported records. The expected pairs spell
    // out uint16_t and the u suffix to give both sides of the comparison the same pair type.
    auto kindValue = [&](int record) {
        return std::make_pair(block[static_cast<std::size_t>(record)].kind,
                              block[static_cast<std::size_t>(record)].value);
    };
    EXPECT_EQ(kindValue(0x1E), std::make_pair(uint16_t{KindMacro}, 4u));
    EXPECT_EQ(kindValue(0x30), std::make_pair(uint16_t{KindMedia}, 6u));
    EXPECT_EQ(kindValue(0x2E), std::make_pair(uint16_t{KindDisabled}, 0u));  // unknown usage
    EXPECT_EQ(kindValue(0x20), std::make_pair(uint16_t{KindStopMacro}, 0u));
    EXPECT_EQ(kindValue(0x12), std::make_pair(uint16_t{KindFunction}, 7u));
    EXPECT_EQ(kindValue(0x21), std::make_pair(uint16_t{KindKey}, 0x173u));
    EXPECT_EQ(kindValue(0x22), std::make_pair(uint16_t{KindDisabled}, 0u));  // unknown mouse mask
    EXPECT_EQ(kindValue(0x23), std::make_pair(uint16_t{KindKey}, 0x030u));
    EXPECT_EQ(kindValue(0x17), std::make_pair(uint16_t{KindDisabled}, 0u));  // usage of no key
    // 0x22 has bits 1 and 5 set, the left and right Shift keys; the value keeps the key of bit 1.
    EXPECT_EQ(kindValue(256), std::make_pair(uint16_t{KindKey}, 0x02Au));    // G1, lowest modifier bit
    EXPECT_EQ(block[256].aux, 0x0301);
    EXPECT_EQ(kindValue(0x24), std::make_pair(uint16_t{KindDisabled}, 0u));
    EXPECT_EQ(kindValue(0x25), std::make_pair(uint16_t{KindDisabled}, 0u));
    EXPECT_EQ(kindValue(0x10), std::make_pair(uint16_t{KindDefault}, 0u));  // equal to its default
    // Twelve positions were changed, and each must leave a record that is not default, including
    // the ones that end up disabled. A higher count would mean that an untouched position was
    // taken for a change.
    int assigned = 0;
    for (const KeyRecord& r : block) assigned += r.kind != KindDefault;
    EXPECT_EQ(assigned, 12);
}

// Whole blocks compare equal because each assignment here has an entry that leads back to the same
// record. A program launch would come back as default and a text block as disabled, since they are
// sent as the default entry and as {0, 0, 0}. The macro survives because its id is its position
// plus one: id 2 is sent as {5, 1, 1} and read back as 2.
TEST(KeyEntry, TranslateThenImportRestoresTheBlock) {
    const KeyMatrix def = FactoryMatrix();
    std::array<KeyRecord, kRecordsPerBlock> block{};
    ResetProfileBlock(block);
    block[0x1E] = {KindKey, 0, 0x01D, 0, 0};
    block[0x30] = {KindMedia, 0, 6, 0, 0};
    block[0x2E] = {KindDisabled, 0, 0, 0, 0};
    block[0x12] = {KindFunction, 0, 3, 0, 0};
    block[0x13] = {KindMacro, 0, 2, 0, 0};  // id 2 is the second macro, position 1
    block[0xB7] = {KindKey, 0, 0x162, 0, 0};
    std::vector<MacroRecord> macros(2);
    macros[0].macroId = 1;
    macros[1].macroId = 2;
    const KeyMatrix sent = TranslateProfileBlock(block, macros, def);
    EXPECT_EQ(sent[61], (KeyEntry{2, 1, 0x01}));
    EXPECT_EQ(sent[44], (KeyEntry{5, 1, 1}));
    // No record was assigned for this position, so the default entry passes through.
    EXPECT_EQ(sent[62], def[62]);
    std::array<KeyRecord, kRecordsPerBlock> imported{};
    ImportKeyBlock(imported, KeyMatrixToBytes(sent), def);
    EXPECT_EQ(imported, block);
}

// An assignment does not reach the matrix when the default entries are all zero: A is remapped to
// left Ctrl, yet zeros come out. A caller therefore needs the keyboard's real default matrix
// before it translates.
TEST(KeyEntry, AllZeroDefaultMatrixSendsZeros) {
    std::array<KeyRecord, kRecordsPerBlock> block{};
    block[0x1E] = {KindKey, 0, 0x01D, 0, 0};
    const KeyMatrix sent = TranslateProfileBlock(block, {}, KeyMatrix{});
    EXPECT_EQ(sent, KeyMatrix{});
}

// GoogleTest builds the fixture anew for each test, so records written by one test are not seen by
// the next. The image has to exist before Record is used, because Record reaches through that
// pointer. The one macro has id 7 at position 0, so a lookup by position instead of by id would
// show up, and its name has a non-ASCII letter to exercise the conversion to UTF-8.
class KeyButtonsTest : public ::testing::Test {
protected:
    KeyButtonsTest() {
        sets.WorkingConfig.image = NewDefaultImage();
        sets.WorkingConfig.macros.resize(1);
        sets.WorkingConfig.macros[0].macroId = 7;
        SetMacroName(sets.WorkingConfig.macros[0], u"Combo \u00e9");
    }
    KeyRecord& Record(int block, int record) { return sets.WorkingConfig.image->Record(block, record); }

    ConfigSets sets;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingSink sink;
};

// The sink files marks and tooltips under these control ids, so they must match the ids that
// KeyButtonMap and the G keys use.
constexpr int kControlA = 1058;
constexpr int kControlB = 1075;
constexpr int kControlEsc = 1022;
constexpr int kControlG1 = 1000;
constexpr int kControlG2 = 1001;

// An empty record gives the bare key name. The macro name is found by id: 7 matches the fixture's
// macro, while 8 matches none and leaves the name empty instead of failing. Function 11 is treated
// the same way. The letter U+00E9 comes out as the two UTF-8 bytes C3 A9.
TEST_F(KeyButtonsTest, TooltipTexts) {
    const std::span<const MacroRecord> macros = sets.WorkingConfig.macros;
    EXPECT_EQ(KeyTooltipText("A", {}, macros, texts), "A");
    EXPECT_EQ(KeyTooltipText("A", {KindKey, 0, 0x01D, 0, 0}, macros, texts), "A - assigned (key: Left Ctrl)");
    EXPECT_EQ(KeyTooltipText("A", {KindMacro, 1, 7, 0, 0}, macros, texts), "A - assigned (macro: Combo \xC3\xA9)");
    EXPECT_EQ(KeyTooltipText("A", {KindMacro, 1, 8, 0, 0}, macros, texts), "A - assigned (macro: )");
    EXPECT_EQ(KeyTooltipText("A", {KindMedia, 0, 6, 0, 0}, macros, texts), "A - assigned (media: Volume Up)");
    EXPECT_EQ(KeyTooltipText("A", {KindFunction, 0, 2, 0, 0}, macros, texts), "A - assigned (function: Lighting)");
    EXPECT_EQ(KeyTooltipText("A", {KindFunction, 0, 11, 0, 0}, macros, texts), "A - assigned (function: )");
    EXPECT_EQ(KeyTooltipText("A", {KindDisabled, 0, 0, 0, 0}, macros, texts), "A - assigned (");
    EXPECT_EQ(KeyTooltipText("A", {KindText, 0, 0, 0, 0}, macros, texts), "A - assigned (");
}

// The mark depends on whether the record is assigned at all, so a stop macro record sets it and an
// empty record clears it. GKeyTooltip counts from zero, so index 1 is G2.
TEST_F(KeyButtonsTest, SingleButtons) {
    KeyTooltip(sink, kControlA, 0x01E, {KindStopMacro, 0, 0, 0, 0}, sets.WorkingConfig.macros, texts);
    GKeyTooltip(sink, kControlG2, 1, {}, sets.WorkingConfig.macros, texts);
    EXPECT_TRUE(sink.marks[kControlA]);
    EXPECT_EQ(sink.tooltips[kControlA], "A - assigned (");
    EXPECT_FALSE(sink.marks[kControlG2]);
    EXPECT_EQ(sink.tooltips[kControlG2], "G2");
}

// The records are placed so that reading the wrong profile or bank is noticed. Profile 0 remaps B,
// which must stay unmarked when profile 1 is shown. G1's macro sits at record 265, nine after its
// bank A record 256, so it must appear when the bank flag is true and not before.
TEST_F(KeyButtonsTest, RefreshReadsTheActiveProfileAndBank) {
    Record(1, 0x1E) = {KindKey, 0, 0x030, 0, 0};
    Record(0, 0x30) = {KindKey, 0, 0x01E, 0, 0};  // another profile
    Record(1, 265) = {KindMacro, 1, 7, 0, 0};     // G1 in bank B
    RefreshKeyButtons(sets, 1, false, sink, texts);
    EXPECT_EQ(sink.marks.size(), 113u);
    EXPECT_EQ(sink.tooltips.size(), 113u);
    EXPECT_TRUE(sink.marks[kControlA]);
    EXPECT_EQ(sink.tooltips[kControlA], "A - assigned (key: B)");
    EXPECT_FALSE(sink.marks[kControlB]);
    EXPECT_EQ(sink.tooltips[kControlB], "B");
    EXPECT_FALSE(sink.marks[kControlG1]);
    EXPECT_EQ(sink.tooltips[kControlG1], "G1");
    EXPECT_EQ(sink.redraws, 1);

    RefreshKeyButtons(sets, 1, true, sink, texts);
    EXPECT_TRUE(sink.marks[kControlG1]);
    EXPECT_EQ(sink.tooltips[kControlG1], "G1 - assigned (macro: Combo \xC3\xA9)");

    // A fresh sink is needed here, since the other one already holds marks from the two refreshes
    // above.
    test::RecordingSink tooltipsOnly;
    RefreshKeyTooltips(sets, 1, true, tooltipsOnly, texts);
    EXPECT_TRUE(tooltipsOnly.marks.empty());
    EXPECT_EQ(tooltipsOnly.tooltips.size(), 113u);

    // Profile -1 means that no profile is known. The refresh then leaves the sink alone, without
    // even a redraw.
    test::RecordingSink unknown;
    RefreshKeyButtons(sets, -1, false, unknown, texts);
    EXPECT_TRUE(unknown.tooltips.empty());
    EXPECT_EQ(unknown.redraws, 0);
}

// The reset goes by key buttons, not by the whole block of records. Record 0x56 therefore
// survives, as do G1's bank B record and the other profile, while 0x1E, 0x01 and 256 return to an
// empty KeyRecord with all fields cleared, including the fourth one set to 1 here.
TEST_F(KeyButtonsTest, ResetProfileKeysClearsButtonsOfTheActiveProfileAndBank) {
    Record(2, 0x1E) = {KindKey, 0, 0x030, 1, 0};
    Record(2, 0x01) = {KindDisabled, 0, 0, 0, 0};
    Record(2, 256) = {KindMacro, 1, 7, 0, 0};      // G1 bank A
    Record(2, 265) = {KindMacro, 1, 7, 0, 0};      // G1 bank B: not the current bank
    Record(2, 0x56) = {KindDisabled, 0, 0, 0, 0};  // no key button for it
    Record(1, 0x1E) = {KindDisabled, 0, 0, 0, 0};
    // Paths are numbered across profiles, 512 to a profile, so this one belongs to the A key of
    // profile 2. It must outlive the reset, which clears the record and leaves the path text in
    // place.
    SetKeyPath(sets.WorkingConfig, 2 * 512 + 0x1E, u"/bin/true");

    ResetProfileKeys(sets, 2, false, sink, texts);
    EXPECT_EQ(Record(2, 0x1E), KeyRecord{});
    EXPECT_EQ(Record(2, 0x01), KeyRecord{});
    EXPECT_EQ(Record(2, 256), KeyRecord{});
    EXPECT_EQ(Record(2, 265).kind, KindMacro);
    EXPECT_EQ(Record(2, 0x56).kind, KindDisabled);
    EXPECT_EQ(Record(1, 0x1E).kind, KindDisabled);
    EXPECT_EQ(sets.WorkingConfig.keyPaths[2 * 512 + 0x1E].text, u"/bin/true");
    EXPECT_EQ(sink.marks.size(), 113u);
    EXPECT_FALSE(sink.marks[kControlA]);
    EXPECT_EQ(sink.tooltips[kControlEsc], "Esc");
    EXPECT_EQ(sink.tooltips[kControlG1], "G1");
    // Comparing the whole vector checks the count as well as the value: one call, with true.
    EXPECT_EQ(sink.pendingCalls, std::vector<bool>{true});

    test::RecordingSink unknown;
    ResetProfileKeys(sets, -1, false, unknown, texts);
    EXPECT_TRUE(unknown.pendingCalls.empty());
}

// The reset names the configuration's source, except that a fallback stays one: only the active profile's keys
// were reset, and the rest of it is still not the keyboard's, so it must never be sent.
TEST_F(KeyButtonsTest, ResetProfileKeysMakesTheSourceDefaultButLeavesAFallbackOne) {
    const std::pair<ConfigurationSource, ConfigurationSource> cases[] = {
        {ConfigurationSource::Keyboard, ConfigurationSource::Default},
        {ConfigurationSource::File, ConfigurationSource::Default},
        {ConfigurationSource::Fallback, ConfigurationSource::Fallback},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(ConfigurationSourceName(before));
        // Set again for each case, because the reset of the case before has already overwritten
        // it.
        sets.WorkingSource = before;
        ResetProfileKeys(sets, 0, false, sink, texts);
        EXPECT_EQ(sets.WorkingSource.load(), after);
    }
}

// The names other programs read: the same in every language and from one release to the next.
TEST(ConfigurationSource, NamesAreShortStableEnglishWords) {
    EXPECT_EQ(ConfigurationSourceName(ConfigurationSource::Keyboard), "keyboard");
    EXPECT_EQ(ConfigurationSourceName(ConfigurationSource::File), "file");
    EXPECT_EQ(ConfigurationSourceName(ConfigurationSource::Default), "default");
    EXPECT_EQ(ConfigurationSourceName(ConfigurationSource::Fallback), "fallback");
}

}  // namespace
}  // namespace tessel
