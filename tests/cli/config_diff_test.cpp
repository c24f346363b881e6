// The comparison of two configurations: one line for each key that does something else and for each macro that
// differs, and nothing for what the keyboard never sees.
#include "cli/config_diff.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/key_codes.h"
#include "config/utf16_text.h"
#include "device/device_constants.h"

namespace tessel::cli {
namespace {

// Builds a new set on each call, so a case can change one side without touching the other. Blocks
// 0, 1 and 2 get one record each: a remapped key, a text and a macro key.
ConfigurationSet Base() {
    ConfigurationSet set;
    set.image = NewDefaultImage();
    // The record's place says which key is pressed and its third member, the value, what is sent:
    // 0x01E is A and 0x010 is Q. The first case changes the value to 0x011, W.
    set.image->Record(0, RecordIndexOf(0x01E)) = {KindKey, 0, 0x010, 0, 0};  // A sends Q
    set.image->Record(1, RecordIndexOf(0x03C)).kind = KindText;
    // Key paths are numbered through all blocks, block * kRecordsPerBlock + record, so this is the
    // path of the same record in block 1 that was just made a text.
    SetKeyPath(set, kRecordsPerBlock + RecordIndexOf(0x03C), u"hi");
    MacroRecord macro;
    macro.macroId = 4;
    macro.playCount = 2;
    SetMacroName(macro, u"Copy");
    macro.stepCount = 2;
    // The members are the delay, the key and the action, and the delay comes after the action:
    // press Left Ctrl (0x1D), then wait 15 ms.
    macro.steps[0] = {15, 0x1D, kActionPress};
    macro.steps[1] = {0, 0x1D, kActionRelease};
    set.macros.push_back(macro);
    // The value is the macro's id, not its place in the list, which would be 0.
    set.image->Record(2, kGKeyRecordFirst) = {KindMacro, 0, 4, 0, 0};  // G1 plays it
    return set;
}

TEST(DiffConfigurations, NamesEachKeyAndMacroThatDiffersInWords) {
    struct Case {
        const char* name;
        std::function<void(ConfigurationSet&)> change;
        std::vector<std::string> lines;
        // How many blocks to compare, counted from block 0; the default takes in block 3, which
        // belongs to no profile.
        int blockCount = kProfileBlockCount;
    };
    const Case cases[] = {
        {"same", [](ConfigurationSet&) {}, {}},
        {"remapped key",
         [](ConfigurationSet& s) { s.image->Record(0, RecordIndexOf(0x01E)).value = 0x011; },
         {"Profile 1, A: sends Q in a.fwc; sends W in b.json"}},
        {"key back to default",
         [](ConfigurationSet& s) { s.image->Record(0, RecordIndexOf(0x01E)) = {}; },
         {"Profile 1, A: sends Q in a.fwc; does its default function in b.json"}},
        {"text changed",
         [](ConfigurationSet& s) { SetKeyPath(s, kRecordsPerBlock + RecordIndexOf(0x03C), u"你好"); },
         {R"(Profile 2, F2: types the text "hi" in a.fwc; types the text "你好" in b.json)"}},
        {"switch flag",
         [](ConfigurationSet& s) { s.image->Record(0, RecordIndexOf(0x01E)).switchFlag = 1; },
         {"Profile 1, A: sends Q in a.fwc; sends Q, switch flag 1 in b.json"}},
        {"block 3 compared",
         [](ConfigurationSet& s) { s.image->Record(3, 300).kind = KindDisabled; },
         {"Block 3, record 300: does its default function in a.fwc; does nothing in b.json"}},
        {"block 3 left out for the keyboard",
         [](ConfigurationSet& s) { s.image->Record(3, 300).kind = KindDisabled; },
         {},
         kProfileCount},
        {"G-key identities and play counts on keys are not what a key does",
         [](ConfigurationSet& s) {
             // After the reset the text and its kind are put back, so F2 does what it did in
             // Base(), whatever else the reset wrote into the block.
             ResetProfileBlock(s.image->Block(1));
             SetKeyPath(s, kRecordsPerBlock + RecordIndexOf(0x03C), u"hi");
             s.image->Record(1, RecordIndexOf(0x03C)).kind = KindText;
             s.image->Record(2, kGKeyRecordFirst).aux = 9;
         },
         {}},
        {"macro renamed and played more",
         [](ConfigurationSet& s) {
             // Two changes to one macro give two lines, and the second still calls the macro by
             // its name on the first side.
             SetMacroName(s.macros[0], u"Paste");
             s.macros[0].playCount = 1;
         },
         {R"(Macro 4: named "Copy" in a.fwc, "Paste" in b.json)",
          R"(Macro 4 "Copy": played 2 times in a.fwc, 1 time in b.json)"}},
        {"a step changed",
         [](ConfigurationSet& s) { s.macros[0].steps[1].delay = 20; },
         {R"(Macro 4 "Copy": step 2: release Left Ctrl, then wait 0 ms in a.fwc; release Left Ctrl, then wait 20 ms in b.json)"}},
        {"a step added",
         [](ConfigurationSet& s) {
             // The words count steps from 1, so index 2 is step 3. The count is raised along with
             // it, as it says how many entries belong to the macro.
             s.macros[0].steps[2] = {0, 0x1E, kActionPress};
             s.macros[0].stepCount = 3;
         },
         {R"(Macro 4 "Copy": 2 steps in a.fwc, 3 in b.json; step 3: no step in a.fwc; press A, then wait 0 ms in b.json)"}},
        {"macro only on one side",
         [](ConfigurationSet& s) {
             // A macro is matched by its id. Under a new id it counts as one macro gone and
             // another added, not as renamed, and the key that plays it differs too although both
             // names are "Copy".
             s.macros[0].macroId = 5;
             s.image->Record(2, kGKeyRecordFirst).value = 5;
         },
         {R"(Profile 3, G1 (bank A): plays macro 4 "Copy" in a.fwc; plays macro 5 "Copy" in b.json)",
          R"(Macro 4 "Copy": only in a.fwc)", R"(Macro 5 "Copy": only in b.json)"}},
    };
    const ConfigurationSet a = Base();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurationSet b = Base();
        c.change(b);
        // Key lines come first, block by block and record by record, then the macros by id.
        EXPECT_EQ(DiffConfigurations({a, "a.fwc"}, {b, "b.json"}, c.blockCount), c.lines);
    }
}

}  // namespace
}  // namespace tessel::cli
