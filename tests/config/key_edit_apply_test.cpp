/*
 * Covers the two ways a dialog's edits reach the working configuration. ApplyMacroList takes over
 * an edited macro list and first repairs the records that refer to macros no longer there, telling
 * a sink which button marks and which pending state changed. For a single key, BuildEditedRecord
 * turns the dialog's state into a record and WriteEditedRecord stores it, looking after the string
 * that may belong to it. The fixture gives each test a default image, which the record helpers
 * need.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_locks.h"
#include "config/key_button_map.h"
#include "config/key_codes.h"
#include "config/key_edit_apply.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_keys.h"

namespace tessel {
namespace {

MacroRecord MacroOfId(uint16_t id, bool isNew = false) {
    MacroRecord m;
    m.macroId = id;
    m.isNew = isNew ? 1 : 0;
    SetMacroName(m, u"m");
    return m;
}

// Searches the button table backwards, from key to control. A key without a button fails the test
// but lets it run on with control 0.
int ControlOfKey(uint16_t scanCode) {
    for (const KeyButton& key : KeyButtonMap) {
        if (key.scanCode == scanCode) return key.controlId;
    }
    ADD_FAILURE() << "no button for key " << scanCode;
    return 0;
}

using test::kKeyARecord;
using test::kKeyBRecord;
constexpr uint16_t kEsc = 0x001;

class KeyEditApply : public ::testing::Test {
protected:
    void SetUp() override { sets.WorkingConfig.image = NewDefaultImage(); }
    // Dereferences the image, so it must not be called once a test has reset it.
    KeyRecord& Record(int block, int record) { return sets.WorkingConfig.image->Record(block, record); }
    void AssignMacro(int block, int record, uint32_t id) {
        Record(block, record).kind = KindMacro;
        Record(block, record).value = id;
    }

    ConfigSets sets;
    test::RecordingSink sink;
};

TEST_F(KeyEditApply, KeysOfDeletedMacrosBecomeDefault) {
    constexpr int active = 1;
    const int gKey0 = GKeyRecord(0, false);
    AssignMacro(active, kKeyARecord, 2);     // macro 2 was deleted in the dialog
    // The dialog's list does contain an id 3, but that macro is marked new. The old reference
    // meant a different macro, so matching ids alone would tie the key to the wrong one.
    AssignMacro(active, kKeyBRecord, 3);     // macro 3 was deleted and its id reused by a new macro
    AssignMacro(active, kEsc, 1);   // macro 1 is still there
    AssignMacro(active, gKey0, 2);  // a G key of the current bank
    AssignMacro(0, kKeyARecord, 2);          // another profile's block
    AssignMacro(3, 10, 99);
    AssignMacro(2, gKey0, 0);  // no id yet: takes the first macro's
    Record(active, 0x02E) = {KindKey, 0, kKeyARecord, 0, 0};
    const std::vector<MacroRecord> dialog{MacroOfId(5), MacroOfId(1), MacroOfId(3, true)};

    // Five records are reset and the one in block 2 gets an id in place of 0, which counts as a
    // repair too: 5 + 1 = 6.
    EXPECT_EQ(ApplyMacroList(sets, dialog, active, false, sink), 6);

    struct Expected {
        const char* name;
        int block;
        int record;
        uint16_t kind;
        uint32_t value;
    };
    // A reset changes the kind only. The old id stays in the value, where it means nothing for a
    // default key.
    const Expected expected[] = {
        {"deleted macro", active, kKeyARecord, KindDefault, 2},
        {"id reused by a new macro", active, kKeyBRecord, KindDefault, 3},
        {"macro kept", active, kEsc, KindMacro, 1},
        {"G key of a deleted macro", active, gKey0, KindDefault, 2},
        {"another profile's key", 0, kKeyARecord, KindDefault, 2},
        {"fourth block", 3, 10, KindDefault, 99},
        {"no id: the first macro", 2, gKey0, KindMacro, 5},
        {"a key assignment is no macro's business", active, 0x02E, KindKey, kKeyARecord},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(Record(e.block, e.record).kind, e.kind) << e.name;
        EXPECT_EQ(Record(e.block, e.record).value, e.value) << e.name;
    }

    // The buttons showing the active profile lose their marks; the pending-changes flag is set.
    const std::map<int, bool> marks{
        {ControlOfKey(kKeyARecord), false}, {ControlOfKey(kKeyBRecord), false}, {GKeyButtons[0].controlId, false}};
    EXPECT_EQ(sink.marks, marks);
    // However many records were repaired, the flag is raised once.
    EXPECT_EQ(sink.pendingCalls, std::vector<bool>{true});

    // The working macros are the dialog's, none marked new any more.
    ASSERT_EQ(sets.WorkingConfig.macros.size(), 3u);
    for (std::size_t i = 0; i < dialog.size(); ++i) {
        EXPECT_EQ(sets.WorkingConfig.macros[i].macroId, dialog[i].macroId);
        // The repair has to run before the marks are cleared, since it needs them to recognise the
        // reused id 3.
        EXPECT_EQ(sets.WorkingConfig.macros[i].isNew, 0);
    }
}

TEST_F(KeyEditApply, AnEmptyListResetsEveryMacroKey) {
    // An id of 0 normally takes the first macro's id; with an empty list there is none, so this
    // key is reset as well.
    AssignMacro(0, kKeyARecord, 0);
    AssignMacro(1, kKeyBRecord, 4);
    sets.WorkingConfig.macros.push_back(MacroOfId(4));
    EXPECT_EQ(ApplyMacroList(sets, {}, 0, false, sink), 2);
    EXPECT_EQ(Record(0, kKeyARecord).kind, KindDefault);
    EXPECT_EQ(Record(1, kKeyBRecord).kind, KindDefault);
    EXPECT_TRUE(sets.WorkingConfig.macros.empty());
}

TEST_F(KeyEditApply, NothingToRepairTellsNobody) {
    AssignMacro(0, kKeyARecord, 1);
    EXPECT_EQ(RepairMacroReferences(sets, std::vector<MacroRecord>{MacroOfId(1)}, 0, false, sink), 0);
    EXPECT_TRUE(sink.marks.empty());
    EXPECT_TRUE(sink.pendingCalls.empty());
}

TEST(EditedRecord, KindAuxAndValue) {
    const std::vector<MacroRecord> macros{MacroOfId(2), MacroOfId(5)};
    const int gKey4 = kGKeyRecordFirst + 4;
    // Fills in only the record and the kind; each case below sets the selection it needs, and the
    // rest keeps its defaults.
    auto state = [](int record, uint16_t kind) {
        KeyEditState s;
        s.recordIndex = record;
        s.kind = kind;
        return s;
    };
    struct Case {
        const char* name;
        KeyEditState state;
        bool withMacros;
        KeyRecord expected;  // kind, aux, value
    };
    KeyEditState capturedB = state(kKeyARecord, KindKey);
    // For a key that is not extended, the code equals the record index, so the record constant can
    // serve as a captured code.
    capturedB.capturedKey = kKeyBRecord;
    KeyEditState capturedItself = state(kKeyARecord, KindKey);
    capturedItself.capturedKey = kKeyARecord;
    // Here code and record differ: 0x14B belongs to record 0xCB. Recognising the key as itself
    // takes a conversion, not a plain comparison of the two numbers.
    KeyEditState capturedExtendedItself = state(RecordIndexOf(0x14B), KindKey);
    capturedExtendedItself.capturedKey = 0x14B;
    KeyEditState nothingCaptured = state(kKeyARecord, KindKey);
    KeyEditState wheelUp = state(kKeyARecord, KindKey);
    wheelUp.keyboardMode = false;
    // The mouse entries are choices 107 to 111 of the key table, so entry 3 is choice 110, code
    // 0x161, and entry 5 lies past the end.
    wheelUp.mouseEntry = 3;
    KeyEditState badMouseEntry = wheelUp;
    badMouseEntry.mouseEntry = 5;
    KeyEditState macro = state(kKeyARecord, KindMacro);
    // The selection is a place in the list, not an id: place 1 holds the macro with id 5, and that
    // id goes into the record.
    macro.currentMacro = 1;
    macro.playCount = 300;
    KeyEditState media = state(kKeyARecord, KindMedia);
    media.mediaSelection = 7;
    KeyEditState function = state(kKeyARecord, KindFunction);
    function.functionSelection = 3;
    KeyEditState gKeyToB = state(gKey4, KindKey);
    gKeyToB.capturedKey = kKeyBRecord;
    KeyEditState program = state(kKeyARecord, KindProgram);
    // The record as it was when the dialog opened. With the kind unchanged, its value 0x40 is
    // carried over instead of being lost.
    program.opened = {KindProgram, 0, 0x40, 0, 0};

    const Case cases[] = {
        {"another key", capturedB, true, {KindKey, 0, kKeyBRecord, 0, 0}},
        {"the edited key itself stays default", capturedItself, true, {KindDefault, 0, 0, 0, 0}},
        {"an extended key captured for itself", capturedExtendedItself, true, {KindDefault, 0, 0, 0, 0}},
        {"no key captured", nothingCaptured, true, {KindDefault, 0, 0, 0, 0}},
        {"mouse wheel up", wheelUp, true, {KindKey, 0, 0x161, 0, 0}},
        {"a mouse entry outside the list", badMouseEntry, true, {KindDefault, 0, 0, 0, 0}},
        {"macro with its play count held to 255", macro, true, {KindMacro, 255, 5, 0, 0}},
        {"macro with an empty list", macro, false, {KindDefault, 0, 0, 0, 0}},
        {"media function", media, true, {KindMedia, 0, 7, 0, 0}},
        {"device function", function, true, {KindFunction, 0, 3, 0, 0}},
        {"G key: aux is its identity", gKeyToB, true, {KindKey, GKeyIdentity(4), kKeyBRecord, 0, 0}},
        {"G key cleared", state(gKey4, KindDefault), true, {KindDefault, GKeyIdentity(4), 0, 0, 0}},
        {"a program assignment the dialog left alone", program, true, {KindProgram, 0, 0x40, 0, 0}},
    };
    for (const Case& c : cases) {
        const KeyRecord record = BuildEditedRecord(
            c.state, c.withMacros ? std::span<const MacroRecord>(macros) : std::span<const MacroRecord>());
        // The last two fields are not compared, because WriteEditedRecord keeps the stored ones.
        EXPECT_EQ(record.kind, c.expected.kind) << c.name;
        EXPECT_EQ(record.aux, c.expected.aux) << c.name;
        EXPECT_EQ(record.value, c.expected.value) << c.name;
    }
}

TEST_F(KeyEditApply, WritingTheEditedRecord) {
    constexpr int profile = 2;
    // Key strings are numbered through all blocks in one row, so the index counts the full blocks
    // of the profiles before this one.
    const int entry = profile * kRecordsPerBlock + kKeyARecord;
    Record(profile, kKeyARecord) = {KindText, 0, 0, 7, 9};
    SetKeyPath(sets.WorkingConfig, entry, u"hello");
    const uint32_t total = sets.WorkingConfig.keyPathTotal;

    // A text assignment left alone keeps its string.
    ASSERT_TRUE(WriteEditedRecord(sets, profile, kKeyARecord, {KindText, 0, 0, 0, 0}));
    EXPECT_EQ(sets.WorkingConfig.keyPaths[static_cast<std::size_t>(entry)].text, u"hello");
    EXPECT_EQ(sets.WorkingConfig.keyPathTotal, total);

    // A key assignment releases it; switch flag and reserved field stay.
    ASSERT_TRUE(WriteEditedRecord(sets, profile, kKeyARecord, {KindKey, 0, kKeyBRecord, 1, 1}));
    EXPECT_EQ(Record(profile, kKeyARecord), (KeyRecord{KindKey, 0, kKeyBRecord, 7, 9}));
    EXPECT_TRUE(sets.WorkingConfig.keyPaths[static_cast<std::size_t>(entry)].text.empty());
    // This was the only string, so the running total falls back to 0.
    EXPECT_EQ(sets.WorkingConfig.keyPathTotal, 0u);

    // Refused: unknown profile, a record outside a block, no image.
    EXPECT_FALSE(WriteEditedRecord(sets, -1, kKeyARecord, {KindKey, 0, kEsc, 0, 0}));
    EXPECT_FALSE(WriteEditedRecord(sets, profile, kRecordsPerBlock, {KindKey, 0, kEsc, 0, 0}));
    EXPECT_EQ(Record(profile, kKeyARecord).value, kKeyBRecord);
    // This comes last because Record can no longer be used without an image.
    sets.WorkingConfig.image.reset();
    EXPECT_FALSE(WriteEditedRecord(sets, profile, kKeyARecord, {KindKey, 0, kEsc, 0, 0}));
}

}  // namespace
}  // namespace tessel
