// Apply's save and download against the simulated keyboard: what reaches the keyboard and the cache file, and
// what a keyboard that fails or leaves half-way, or whose default key matrix is unknown, leaves behind.
#include "profiles/apply_changes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "config/image_file.h"
#include "device/command_set.h"
#include "profiles/profile_cache.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kKeyA = 0x1E;                 // record index of A (its scan code)
constexpr std::size_t kPositionOfA = 61;    // A's position in the simulated keyboard's default matrix
constexpr uint8_t kUsageB = 0x05;           // keyboard usage of B
// Eight full reports carry 448 bytes and a ninth the remaining 32.
constexpr std::size_t kKeyBlockChunks = 9;  // 480 bytes in reports of 56
// Names B by scan code 0x30, while the keyboard's key block ends up with usage 0x05. Tests that
// expect kUsageB therefore cover the translation as well.
const KeyRecord kASendsB{KindKey, 0, 0x30, 0, 0};

struct ApplyFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    DefaultMatrixStore matrix;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingPrompt prompt;
    ConfigSets sets;
    test::TempFolder folder;
    fs::path cache = GetProfileCachePath(folder.Path(), 0);
    // Built from the members above, so it must stay below them; likewise cache needs folder to
    // exist first.
    ApplyContext context{sets, *sim.link, app, matrix, prompt, texts, cache};

    ApplyFixture() {
        texts.Set("MAIN_DEFAULT_MATRIX_PROMPT", "The default key layout could not be read.");
        // The capacity is given in units and kept here in bytes.
        app.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;  // as read on arrival
        {
            std::lock_guard lock(sim.keyboard.Lock());
            matrix.entries = sim.keyboard.Memory().defaultMatrix;  // as read on arrival
            matrix.known = true;
        }
        CreateDefaultImage(sets);
        sets.WorkingSource = ConfigurationSource::Keyboard;  // stands for the configuration read on arrival
        EXPECT_EQ(CreateImageFile(cache), 1);                 // made from the keyboard on arrival
    }

    // Reports of one command the keyboard received.
    std::size_t Received(CommandCode command) {
        // Takes the keyboard's lock itself, so call it without holding that lock. It counts over
        // everything received so far, not just since the last call.
        std::lock_guard lock(sim.keyboard.Lock());
        std::size_t count = 0;
        for (const Report& report : sim.keyboard.Received()) {
            if (report[kReportCommandOffset] == static_cast<uint8_t>(command)) ++count;
        }
        return count;
    }
    uint8_t UsageAtA(int profile) {
        std::lock_guard lock(sim.keyboard.Lock());
        // The usage is the third byte of A's entry, 61 * 3 + 2 = 185 bytes into the profile's
        // block.
        return sim.keyboard.Memory().keyBlocks[profile * kKeyBlockStride + kPositionOfA * 3 + 2];
    }
    // What a save of the working configuration writes, for comparing with the cache file.
    std::vector<uint8_t> SavedWorkingConfiguration() {
        // Saved to a file of its own, so making the reference does not touch the cache it is
        // compared with.
        const fs::path reference = folder.Path() / "reference.fwc";
        EXPECT_EQ(SaveImageFile(sets, reference, true), 1);
        return test::ReadBytes(reference);
    }
};

TEST(ApplyPendingChanges, SendsOnlyTheActiveProfileAndSavesTheCache) {
    ApplyFixture f;
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        // The active profile is changed only in the keyboard's memory, not in the configuration
        // sets.
        f.sim.keyboard.Memory().settings[kSettingsActiveProfile] = 1;
    }
    f.sets.WorkingConfig.image->Record(0, kKeyA) = kASendsB;
    // Both profiles are edited, so sending the wrong one, or both, would show in profile 0.
    f.sets.WorkingConfig.image->Record(1, kKeyA) = kASendsB;
    const uint8_t usageOfAInProfile0 = f.UsageAtA(0);

    EXPECT_TRUE(ApplyPendingChanges(f.context));
    EXPECT_EQ(f.UsageAtA(1), kUsageB);
    EXPECT_EQ(f.UsageAtA(0), usageOfAInProfile0) << "only the active profile is sent";
    // Exactly one block's worth of reports; sending two profiles would take 18.
    EXPECT_EQ(f.Received(CommandCode::WriteKeyBlock), kKeyBlockChunks);
    EXPECT_EQ(f.Received(CommandCode::WriteMacroArea), 1u);
    EXPECT_EQ(test::ReadBytes(f.cache), f.SavedWorkingConfiguration());
    EXPECT_THAT(f.prompt.messages, IsEmpty());
}

TEST(ApplyPendingChanges, WithoutACacheFileSendsButDoesNotSucceed) {
    ApplyFixture f;
    // The fixture has just made the file, so it has to be removed to get this case.
    fs::remove(f.cache);
    f.sets.WorkingConfig.image->Record(0, kKeyA) = kASendsB;
    // The result is false although the download goes through, as the next check on the keyboard
    // shows.
    EXPECT_FALSE(ApplyPendingChanges(f.context)) << "both the save and the download must succeed";
    EXPECT_EQ(f.UsageAtA(0), kUsageB);
    EXPECT_FALSE(fs::exists(f.cache)) << "the cache is made only from the keyboard";
}

// Unplugs the keyboard once the first key-block report has reached it, so the rest of the Apply finds no keyboard.
void UnplugDuringTheKeyBlock(ApplyFixture& f, std::jthread& watcher) {
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults().latency = std::chrono::milliseconds(3);  // room to unplug between two chunks
    }
    // The thread uses f by reference, so f must outlive the watcher. It polls the count of
    // received key-block reports and leaves the loop at the first one, or on a stop request if
    // none ever comes; the keyboard is unplugged in either case.
    watcher = std::jthread([&f](std::stop_token stop) {
        while (!stop.stop_requested() && f.Received(CommandCode::WriteKeyBlock) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        f.sim.portmux.SetPlugged(false);
    });
}

TEST(ApplyPendingChanges, AKeyboardThatFailsLeavesTheCacheAsTheSaveWroteIt) {
    struct Case {
        const char* name;
        std::function<void(ApplyFixture&, std::jthread&)> inject;
    };
    const Case cases[] = {
        {"answers 0xFE to every key-block report",
         [](ApplyFixture& f, std::jthread&) {
             // This fault needs no thread, so the watcher stays empty here.
             std::lock_guard lock(f.sim.keyboard.Lock());
             f.sim.keyboard.Faults().failStatus = kStatusFailFE;
             f.sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteKeyBlock);
         }},
        {"unplugged in the middle of the key block", UnplugDuringTheKeyBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyFixture f;
        f.sets.WorkingConfig.image->Record(0, kKeyA) = kASendsB;
        // Declared after f, so it is destroyed, and its thread joined, before the fixture it uses
        // goes away.
        std::jthread watcher;
        c.inject(f, watcher);

        EXPECT_FALSE(ApplyPendingChanges(f.context));
        // Only the unplugging case started a thread. It is joined before the checks, so nothing
        // changes the keyboard while they run.
        if (watcher.joinable()) {
            watcher.request_stop();
            watcher.join();
        }
        // The save is complete even though the download failed: the cache holds the new
        // configuration, not the one from before the Apply.
        EXPECT_EQ(test::ReadBytes(f.cache), f.SavedWorkingConfiguration());
        EXPECT_EQ(CheckImageFile(f.cache, f.prompt, f.texts), kImageFileWellFormed);
        const std::size_t keyBlockReports = f.Received(CommandCode::WriteKeyBlock);
        // At least one report shows that the download had begun, and fewer than nine that it
        // stopped before the block was complete.
        EXPECT_TRUE(keyBlockReports >= 1 && keyBlockReports < kKeyBlockChunks) << "the fault came mid-block";
        EXPECT_THAT(f.prompt.messages, IsEmpty());
    }
}

TEST(ApplyPendingChanges, UnknownDefaultMatrixIsAskedForAgainAndWithoutItNothingIsSent) {
    struct Case {
        const char* name;
        bool keyboardGivesTheMatrix;
    };
    for (const Case c : {Case{"the keyboard gives it now", true}, Case{"the keyboard still does not", false}}) {
        SCOPED_TRACE(c.name);
        ApplyFixture f;
        // Undoes what the fixture filled in, so a known matrix afterwards can only have come from
        // the Apply.
        f.matrix.entries = {};
        f.matrix.known = false;  // the read on arrival failed
        std::array<uint8_t, kKeyBlockSize> keyboardMatrix{};
        {
            std::lock_guard lock(f.sim.keyboard.Lock());
            // Copied from the keyboard before the Apply, to compare with what the store holds
            // after it.
            keyboardMatrix = f.sim.keyboard.Memory().defaultMatrix;
            if (!c.keyboardGivesTheMatrix) {
                f.sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadDefaultMatrix);
            }
        }
        f.sets.WorkingConfig.image->Record(0, kKeyA) = kASendsB;
        // Read after the edit but before the Apply; the edit is in memory only, so this is still
        // the file the fixture made.
        const std::vector<uint8_t> cacheBefore = test::ReadBytes(f.cache);

        // The flag doubles as the expected result: the Apply succeeds exactly when the keyboard
        // gives its matrix.
        EXPECT_EQ(ApplyPendingChanges(f.context), c.keyboardGivesTheMatrix);
        // Only more than zero is asked for, so the number of retries is left open.
        EXPECT_GT(f.Received(CommandCode::ReadDefaultMatrix), 0u) << "the keyboard is asked again";
        if (c.keyboardGivesTheMatrix) {
            EXPECT_TRUE(f.matrix.known);
            EXPECT_EQ(f.matrix.entries, keyboardMatrix);
            EXPECT_EQ(f.UsageAtA(0), kUsageB);
            EXPECT_THAT(f.prompt.messages, IsEmpty());
        } else {
            EXPECT_FALSE(f.matrix.known);
            // Neither write command may reach the keyboard, so its key blocks and macros stay as
            // they were.
            EXPECT_EQ(f.Received(CommandCode::WriteKeyBlock), 0u);
            EXPECT_EQ(f.Received(CommandCode::WriteMacroArea), 0u);
            EXPECT_EQ(test::ReadBytes(f.cache), cacheBefore) << "a refused Apply saves nothing either";
            // Exactly one message, with the text the fixture stored for this prompt.
            EXPECT_THAT(f.prompt.messages, ElementsAre("The default key layout could not be read."));
        }
    }
}

}  // namespace
}  // namespace tessel
