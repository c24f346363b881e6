/*
 * Downloads a small working configuration to a simulated keyboard and inspects what arrives in its
 * memory and which commands carried it. The fixture first reads the macro capacity and the default
 * matrix from that keyboard, then assigns a few keys and two macros. Each test calls Download,
 * which runs BuildAppliedSnapshot with the fixture's state, and compares memory, the command log,
 * the prompts or the applied snapshot. Other tests read the data back, shrink the capacity, or
 * make the keyboard refuse writes or vanish.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/app_context.h"
#include "config/active_profile.h"
#include "config/applied_snapshot.h"
#include "config/config_locks.h"
#include "config/key_download.h"
#include "config/macro_area.h"
#include "device/command_set.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"

namespace tessel {
namespace {

// LED positions of a few keys in the keyboard's default matrix.
constexpr std::size_t kPosA = 61;
constexpr std::size_t kPosB = 86;
constexpr std::size_t kPosC = 84;
constexpr std::size_t kPosPrint = 14;
constexpr std::size_t kPosG1 = 74;

// Makes steps that are easy to recognise after a round trip: the delay grows by 10 and the codes
// alternate. Step 3, for example, is delay 30, code 0x01D, flag 1.
MacroRecord Macro(uint16_t id, std::u16string_view name, int steps) {
    MacroRecord m;
    m.macroId = id;
    m.playCount = 2;
    SetMacroName(m, name);
    for (int s = 0; s < steps; ++s) {
        m.steps[s] = {static_cast<uint32_t>(10 * s), static_cast<uint16_t>(s % 2 ? 0x01D : 0x01E), uint16_t(s & 1)};
    }
    m.stepCount = static_cast<uint16_t>(steps);
    return m;
}

class KeyDownloadTest : public ::testing::Test {
protected:
    KeyDownloadTest() : sim(test::MakeSimLink()) {
        // What arrival does: the capacity and the default matrix are read from the keyboard.
        std::array<uint8_t, kSettingsSize> settings{};
        // Expectations are used because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_EQ(ReadSettings(*sim.link, settings), kResultDone);
        app.macroCapacity = settings[kSettingsMacroCapacity] * kMacroCapacityUnit;
        std::array<uint8_t, kKeyBlockSize> matrix{};
        EXPECT_EQ(ReadDefaultMatrix(*sim.link, matrix), kResultDone);
        defaultMatrix = KeyMatrixFromBytes(matrix);

        sets.WorkingConfig.image = NewDefaultImage();
        ConfigImage& image = *sets.WorkingConfig.image;
        image.Record(0, 0x1E) = {KindKey, 0, 0x01D, 0, 0};      // A sends left Ctrl
        // The record names the macro by its id, 8. That this is the second macro follows only from
        // the order of the list filled at the end of this constructor.
        image.Record(0, 0x30) = {KindMacro, 1, 8, 0, 0};        // B plays the second macro
        image.Record(0, 0x2E) = {KindText, 0, 0, 0, 0};         // C types a text: off on the keyboard
        image.Record(0, 0xB7) = {KindMedia, 0, 6, 0, 0};        // Print Screen turns the volume up
        image.Record(0, 256) = {KindKey, 0x0301, 0x15E, 0, 0};  // G1 sends power
        image.Record(2, 0x1E) = {KindKey, 0, 0x137, 0, 0};      // profile 2: A sends Print Screen
        SetKeyPath(sets.WorkingConfig, 0x2E, u"hello");
        sets.WorkingConfig.macros = {Macro(3, u"first", 4), Macro(8, u"second", 2)};
    }
    ~KeyDownloadTest() override { sim.portmux.Drain(); }

    // Returns a copy made under the lock, so a test can compare states before and after a download
    // without holding the lock.
    sim::SimMemory Memory() {
        std::lock_guard lock(sim.keyboard.Lock());
        return sim.keyboard.Memory();
    }
    std::vector<uint8_t> Commands() {
        std::lock_guard lock(sim.keyboard.Lock());
        std::vector<uint8_t> commands;
        for (const Report& r : sim.keyboard.Received()) commands.push_back(r[kReportCommandOffset]);
        return commands;
    }
    void ForgetReceived() {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Received().clear();
    }
    // An entry takes three bytes, and each profile's block starts kKeyBlockStride after the one
    // before. For A at position 61 in profile 0 these are bytes 183 to 185.
    KeyEntry EntryAt(const sim::SimMemory& m, int profile, std::size_t position) {
        const std::size_t at = static_cast<std::size_t>(profile) * kKeyBlockStride + 3 * position;
        return {m.keyBlocks[at], m.keyBlocks[at + 1], m.keyBlocks[at + 2]};
    }
    int Download(bool allProfiles) {
        // The context is built anew for each call, so changes a test makes to app, such as a
        // smaller capacity, take effect in the next download.
        DownloadContext context{*sim.link, app, defaultMatrix, prompt, texts};
        return BuildAppliedSnapshot(sets, context, allProfiles);
    }
    MacroAreaSize Sizes() { return MacroAreaSizes(sets.WorkingConfig.macros); }

    test::SimLink sim;
    AppContext app;
    KeyMatrix defaultMatrix{};
    ConfigSets sets;
    test::RecordingPrompt prompt;
    test::TableTexts texts = test::ConfigTexts();
};

TEST_F(KeyDownloadTest, TheActiveProfileReachesTheKeyboard) {
    const sim::SimMemory before = Memory();
    // The fixture's own reads are in the log already; without this they would stand before the
    // expected commands.
    ForgetReceived();
    ASSERT_EQ(Download(false), 1);
    EXPECT_TRUE(prompt.messages.empty());

    const sim::SimMemory after = Memory();
    // Left Ctrl is a modifier and travels as a bit mask, with 1 in the middle byte. A plain key
    // has 2 there and its usage in the last byte, as A with 0x04 in the test below.
    EXPECT_EQ(EntryAt(after, 0, kPosA), (KeyEntry{2, 1, 0x01}));
    EXPECT_EQ(EntryAt(after, 0, kPosB), (KeyEntry{5, 1, 1}));
    EXPECT_EQ(EntryAt(after, 0, kPosC), (KeyEntry{0, 0, 0}));
    EXPECT_EQ(EntryAt(after, 0, kPosPrint), (KeyEntry{3, 0xE9, 0x00}));
    // Power has no keyboard usage, so the entry keeps its form with a usage of 0.
    EXPECT_EQ(EntryAt(after, 0, kPosG1), (KeyEntry{2, 2, 0x00}));
    int changed = 0;
    for (std::size_t k = 0; k < kKeyEntryCount; ++k) changed += !(EntryAt(after, 0, k) == EntryAt(before, 0, k));
    // Exactly the five keys assigned in profile 0 may differ; a sixth would mean that an entry
    // landed at a wrong position.
    EXPECT_EQ(changed, 5);
    // Only the active profile's block was written.
    EXPECT_TRUE(std::equal(after.keyBlocks.begin() + kKeyBlockStride, after.keyBlocks.end(),
                           before.keyBlocks.begin() + kKeyBlockStride));

    // The macro area, with names: 16 + 2 x 2 + (4 + 16 + 10) + (4 + 8 + 12) bytes.
    const MacroAreaSize sizes = Sizes();
    ASSERT_EQ(sizes.withNames, 74u);
    const std::vector<uint8_t> head(after.macroArea.begin(), after.macroArea.begin() + 24);
    // The bytes are the marker, the size 74, the macro count 2 and the names flag 1. From byte 16
    // come the macro offsets 20 and 50, then the first macro's head: 4 steps, play count 2, name
    // length 5. The second offset is 20 + 4 + 16 + 10 = 50.
    const std::vector<uint8_t> expectedHead{0xAA, 0x55, 74, 0, 2,  0, 1,  0, 0, 0, 0, 0,
                                            0,    0,    0,  0, 20, 0, 50, 0, 4, 0, 2, 5};
    EXPECT_EQ(head, expectedHead);
    EXPECT_EQ(after.macroArea[50 + 3], 6);  // "second"
    EXPECT_EQ(after.macroArea[50 + 4 + 8], 's');

    // Bracketed: begin, the macro area in two chunks, the key block in nine, end.
    std::vector<uint8_t> expected{0x03, 0x01, 0x0A, 0x0A};  // the settings read finds the active profile
    expected.insert(expected.end(), 9, 0x08);
    expected.push_back(0x02);
    EXPECT_EQ(Commands(), expected);
}

TEST_F(KeyDownloadTest, AllProfilesAndTheSnapshot) {
    ASSERT_EQ(Download(true), 1);
    const sim::SimMemory after = Memory();
    EXPECT_EQ(EntryAt(after, 0, kPosA), (KeyEntry{2, 1, 0x01}));
    // Profile 1 leaves A untouched, so its entry is A's own usage 0x04, while profile 2 sends 0x46
    // for Print Screen.
    EXPECT_EQ(EntryAt(after, 1, kPosA), (KeyEntry{2, 2, 0x04}));
    EXPECT_EQ(EntryAt(after, 2, kPosA), (KeyEntry{2, 2, 0x46}));

    // The snapshot holds the working set with its string packed and a fresh header.
    const ConfigurationSet& snapshot = sets.AppliedConfig;
    ASSERT_TRUE(snapshot.image);
    EXPECT_EQ(snapshot.macros.size(), 2u);
    // Five characters and a terminator at two bytes each make 12.
    EXPECT_EQ(snapshot.keyPathTotal, 12u);
    const std::vector<uint8_t> hello{'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, 0, 0};
    EXPECT_EQ(snapshot.stringArea, hello);
    const ImageHeader header = ParseImageHeader(snapshot.image->header);
    EXPECT_EQ(header.macroCount, 2);
    EXPECT_EQ(header.stringAreaSize, 12u);
    // The total is 32832 bytes, plus 16512 for each of the two macros, plus 12 for the string:
    // 65868.
    EXPECT_EQ(header.totalSize, 0x8040u + 2 * 0x4080u + 12u);
}

TEST_F(KeyDownloadTest, ReadingTheKeyboardBackGivesTheSameConfiguration) {
    ASSERT_EQ(Download(false), 1);
    std::vector<uint8_t> area;
    ASSERT_EQ(ReadMacroAreaFromKeyboard(*sim.link, area), kResultDone);
    EXPECT_EQ(area.size(), Sizes().withNames);
    std::vector<MacroRecord> macros;
    ASSERT_EQ(ImportMacroArea(macros, area, texts), 2);
    EXPECT_EQ(MacroName(macros[1]), u"second");
    EXPECT_EQ(macros[0].stepCount, 4);
    EXPECT_EQ(macros[0].steps[3].keyCode, 0x01D);
    EXPECT_EQ(macros[0].steps[3].delay, 30u);

    std::array<uint8_t, kKeyBlockSize> block{};
    ASSERT_EQ(ReadKeyBlock(*sim.link, block, 0), kResultDone);
    std::array<KeyRecord, kRecordsPerBlock> records{};
    // The default matrix tells which key sits at each position; without it the entries could not
    // be matched to records.
    ImportKeyBlock(records, block, defaultMatrix);
    EXPECT_EQ(records[0x1E], (KeyRecord{KindKey, 0, 0x01D, 0, 0}));
    EXPECT_EQ(records[0x30], (KeyRecord{KindMacro, 0, 2, 0, 0}));  // id 2: the second macro as imported
    // The text stays in the configuration and never reaches the keyboard, so only a switched-off
    // key comes back.
    EXPECT_EQ(records[0x2E].kind, KindDisabled);
    EXPECT_EQ(records[0xB7], (KeyRecord{KindMedia, 0, 6, 0, 0}));
    EXPECT_EQ(records[256].kind, KindDisabled);  // power sends no usage: it comes back switched off
}

TEST_F(KeyDownloadTest, NamesAreDroppedWhenOnlyTheNamelessAreaFits) {
    const MacroAreaSize sizes = Sizes();
    // One byte short of the 74 needed with names. Dropping the names saves 10 + 12 bytes, so the
    // area of 52 fits and the download still succeeds.
    app.macroCapacity = sizes.withNames - 1;
    ASSERT_EQ(Download(false), 1);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"Macro names were left out."});
    const sim::SimMemory after = Memory();
    EXPECT_EQ(after.macroArea[2], sizes.withoutNames);
    EXPECT_EQ(after.macroArea[6], 0);
    EXPECT_EQ(after.macroArea[20 + 3], 0);

    prompt.messages.clear();
    app.macroCapacity = sizes.withNames;  // exactly the capacity: the names are kept
    ASSERT_EQ(Download(false), 1);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(Memory().macroArea[6], 1);
}

TEST_F(KeyDownloadTest, NothingIsSentWhenEvenTheNamelessAreaDoesNotFit) {
    const sim::SimMemory before = Memory();
    // One byte too few is the boundary case, and 0 stands for a keyboard without macro memory.
    for (const uint32_t capacity : {Sizes().withoutNames - 1, 0u}) {
        app.macroCapacity = capacity;
        ForgetReceived();
        prompt.messages.clear();
        EXPECT_EQ(Download(false), 0);
        EXPECT_EQ(prompt.messages, std::vector<std::string>{"The macros do not fit."});
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Memory(), before);
    }
    // The capacity is still 0 from the last round of the loop, so the header alone is too large.
    sets.WorkingConfig.macros.clear();  // even no macros need the 16-byte header
    ForgetReceived();
    EXPECT_EQ(Download(false), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(KeyDownloadTest, FailuresAreReported) {
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().refuseWrites = true;
    }
    EXPECT_EQ(Download(true), 0);
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().refuseWrites = false;
    }
    // -1 marks the active profile as unknown, which forces the download to ask the keyboard. With
    // a cached number it would have no need to ask.
    app.activeProfile = -1;
    sim.portmux.SetPlugged(false);
    ForgetReceived();
    EXPECT_EQ(Download(false), 0);  // the active profile cannot be learnt: nothing is sent
    sim.portmux.SetPlugged(true);
    std::vector<uint8_t> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), uint8_t{0x08}), 0);
}

TEST_F(KeyDownloadTest, ActiveProfile) {
    EXPECT_EQ(GetActiveProfile(*sim.link, app), 0);
    SetActiveProfile(*sim.link, app, 2);
    EXPECT_EQ(app.activeProfile, 2);
    EXPECT_EQ(Memory().settings[kSettingsActiveProfile], 2);
    // Only 0 to 2 are profiles; the neighbours on both sides are ignored and the stored 2 stays.
    SetActiveProfile(*sim.link, app, -1);
    SetActiveProfile(*sim.link, app, 3);
    EXPECT_EQ(Memory().settings[kSettingsActiveProfile], 2);
    ForgetReceived();
    EXPECT_EQ(GetActiveProfile(*sim.link, app), 2);  // cached: nothing asked
    EXPECT_TRUE(Commands().empty());
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Memory().settings[kSettingsActiveProfile] = 7;
    }
    // The cache has to be emptied first, or the call would answer 2 without seeing the 7 now
    // stored in the keyboard.
    app.activeProfile = -1;
    EXPECT_EQ(GetActiveProfile(*sim.link, app), -1);  // no profile the key table has
    EXPECT_EQ(app.activeProfile, -1);
    sim.portmux.SetPlugged(false);
    EXPECT_EQ(GetActiveProfile(*sim.link, app), -1);
    app.activeProfile = 1;
    SetActiveProfile(*sim.link, app, 0);  // the settings cannot be read: the cache stays
    EXPECT_EQ(app.activeProfile, 1);
    sim.portmux.SetPlugged(true);
}

}  // namespace
}  // namespace tessel
