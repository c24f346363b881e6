// Loading the keyboard's configuration into the working image on arrival, against the simulated keyboard.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/applied_snapshot.h"
#include "config/image_file.h"
#include "device/command_set.h"
#include "profiles/apply_changes.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_loading.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sim_keys.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using test::kKeyAControl;
using test::kKeyAPosition;
using test::kKeyBPosition;

struct LoadFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    DefaultMatrixStore matrix;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingSink sink;
    ConfigSets sets;
    test::TempFolder folder;
    UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                          folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "no-template"};
    fs::path cache = GetProfileCachePath(files.folder, 0);

    LoadFixture() { CreateDefaultImage(sets); }

    // Key A of profile 0 sends what key B sends by default.
    void RemapKeyAOnTheKeyboard() {
        std::lock_guard lock(sim.keyboard.Lock());
        auto& blocks = sim.keyboard.Memory().keyBlocks;
        std::copy_n(blocks.begin() + kKeyBPosition * 3, 3, blocks.begin() + kKeyAPosition * 3);
    }
    void FailEveryReplyTo(CommandCode command) {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().failCommand = static_cast<uint8_t>(command);
    }
    int Load() {
        ProfileLoadContext context{sets, *sim.link, app, matrix, files, texts, sink};
        return LoadProfileFromKeyboard(context, false);
    }
};

TEST(ProfileLoading, KeyboardConfigurationReachesTheImageTheCacheAndTheKeyMarks) {
    LoadFixture f;
    ASSERT_TRUE(RefreshDefaultMatrix(*f.sim.link, f.matrix));
    f.RemapKeyAOnTheKeyboard();

    EXPECT_EQ(f.Load(), 1);
    EXPECT_EQ(f.sets.WorkingSource.load(), ConfigurationSource::Keyboard);
    EXPECT_TRUE(fs::exists(f.cache));
    EXPECT_TRUE(f.sink.marks.at(kKeyAControl));
    EXPECT_FALSE(f.sink.marks.at(1075)) << "key B keeps its default";
    EXPECT_EQ(f.sink.pendingCalls, std::vector<bool>{false});
    std::lock_guard lock(f.sets.WorkingConfigLock);
    EXPECT_NE(f.sets.WorkingConfig.image->Block(0)[0x1E].kind, 0);
}

// Whatever stops the keyboard's configuration from loading, the working image is the default one, no key is
// marked and an earlier cache file stays as it was.
TEST(ProfileLoading, WithoutTheKeyboardsConfigurationTheDefaultImageIsInstalled) {
    struct Case {
        const char* name;
        bool matrixRead;
        std::optional<CommandCode> failing;
    };
    const Case cases[] = {
        {"default matrix never read: every key would look assigned", false, std::nullopt},
        {"key blocks cannot be read", true, CommandCode::ReadKeyBlock},
        {"active profile unknown: the settings cannot be read", true, CommandCode::ReadSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture f;
        if (c.matrixRead) {
            ASSERT_TRUE(RefreshDefaultMatrix(*f.sim.link, f.matrix));
        }
        f.RemapKeyAOnTheKeyboard();
        fs::create_directories(f.files.folder);
        test::WriteText(f.cache, "earlier cache");
        if (c.failing) f.FailEveryReplyTo(*c.failing);

        f.sets.WorkingSource = ConfigurationSource::Keyboard;  // what an earlier arrival loaded

        EXPECT_EQ(f.Load(), 0);
        EXPECT_EQ(f.sets.WorkingSource.load(), ConfigurationSource::Fallback);
        EXPECT_EQ(test::ReadText(f.cache), "earlier cache");
        EXPECT_FALSE(f.sink.marks[kKeyAControl]);
        EXPECT_EQ(f.sink.pendingCalls, std::vector<bool>{false});
        std::lock_guard lock(f.sets.WorkingConfigLock);
        ASSERT_NE(f.sets.WorkingConfig.image, nullptr);
        EXPECT_EQ(f.sets.WorkingConfig.image->Block(0)[0x1E].kind, 0);
    }
}

// What an earlier session left on the keyboard: key A of profile 0 plays macro 7 "Seed", which has one step.
void KeyboardWithAMacroOnKeyA(LoadFixture& f) {
    ConfigSets earlier;
    CreateDefaultImage(earlier);
    MacroRecord macro;
    std::u16string_view name = u"Seed";
    std::copy(name.begin(), name.end(), macro.name);
    macro.macroId = 7;
    macro.stepCount = 1;
    macro.steps[0] = MacroStep{50, 0x1E, kActionPress};
    earlier.WorkingConfig.macros.push_back(macro);
    earlier.WorkingConfig.image->Record(0, 0x1E) = KeyRecord{KindMacro, 1, 7, 0, 0};
    const KeyMatrix matrix = KeyMatrixFromBytes(f.matrix.entries);
    test::RecordingPrompt prompt;
    DownloadContext download{*f.sim.link, f.app, matrix, prompt, f.texts};
    ASSERT_EQ(BuildAppliedSnapshot(earlier, download, true), 1);
}

// A configuration that could not be read is never sent: its empty key block and macro area would overwrite
// everything on the keyboard. Apply reads the keyboard again instead, and refuses while that fails.
TEST(ProfileLoading, AFallbackIsNeverSentAndApplyReadsTheKeyboardAgainInstead) {
    LoadFixture f;
    ASSERT_TRUE(RefreshDefaultMatrix(*f.sim.link, f.matrix));
    f.app.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;  // as read on arrival
    KeyboardWithAMacroOnKeyA(f);
    test::RecordingPrompt prompt;
    f.texts.Set("MAIN_CONFIG_NOT_READ_PROMPT", "not read");
    ApplyContext apply{f.sets, *f.sim.link, f.app, f.matrix, prompt, f.texts, f.cache};
    auto memory = [&f] {
        std::lock_guard lock(f.sim.keyboard.Lock());
        return f.sim.keyboard.Memory();
    };
    auto writesReceived = [&f] {
        std::lock_guard lock(f.sim.keyboard.Lock());
        std::size_t writes = 0;
        for (const Report& report : f.sim.keyboard.Received()) {
            const uint8_t command = report[kReportCommandOffset];
            if (command == static_cast<uint8_t>(CommandCode::WriteKeyBlock) ||
                command == static_cast<uint8_t>(CommandCode::WriteMacroArea))
                ++writes;
        }
        return writes;
    };
    auto editKeyB = [&f] {
        std::lock_guard lock(f.sets.WorkingConfigLock);
        f.sets.WorkingConfig.image->Record(0, 0x30) = KeyRecord{KindKey, 0, 0x1E, 0, 0};  // B sends A
    };
    const sim::SimMemory before = memory();
    const std::size_t writesBefore = writesReceived();

    // The keyboard does not give its key blocks on arrival; an edit is made and applied, twice.
    f.FailEveryReplyTo(CommandCode::ReadKeyBlock);
    ASSERT_EQ(f.Load(), 0);
    editKeyB();
    EXPECT_FALSE(ApplyPendingChanges(apply));
    EXPECT_FALSE(ApplyPendingChanges(apply));
    EXPECT_EQ(writesReceived(), writesBefore) << "no key block and no macro area was sent";
    EXPECT_TRUE(memory() == before);
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"not read", "not read"}));
    EXPECT_EQ(f.sets.WorkingSource.load(), ConfigurationSource::Fallback);

    // Once the keyboard answers, Apply reads it (still sending nothing), and the next edit goes out with the rest
    // of the keyboard's configuration kept.
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults() = sim::SimFaults{};
    }
    EXPECT_TRUE(ApplyPendingChanges(apply));
    EXPECT_EQ(f.sets.WorkingSource.load(), ConfigurationSource::Keyboard);
    EXPECT_EQ(writesReceived(), writesBefore);
    {
        std::lock_guard lock(f.sets.WorkingConfigLock);
        EXPECT_EQ(f.sets.WorkingConfig.image->Record(0, 0x1E).kind, KindMacro) << "key A is the keyboard's again";
        EXPECT_EQ(f.sets.WorkingConfig.MacroCount(), 1);
    }
    editKeyB();
    EXPECT_TRUE(ApplyPendingChanges(apply));
    const sim::SimMemory after = memory();
    EXPECT_TRUE(after.macroArea == before.macroArea) << "the macro is still on the keyboard";
    EXPECT_NE(after.keyBlocks, before.keyBlocks) << "key B's new function reached the keyboard";
    EXPECT_TRUE(std::equal(after.keyBlocks.begin() + kKeyAPosition * 3, after.keyBlocks.begin() + kKeyAPosition * 3 + 3,
                           before.keyBlocks.begin() + kKeyAPosition * 3))
        << "key A still plays the macro";
}

}  // namespace
}  // namespace tessel
