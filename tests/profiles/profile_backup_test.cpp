// Backup, restore, the profile cache and files built from the keyboard, against the simulated keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "config/image_file.h"
#include "profiles/backup_restore.h"
#include "profiles/keyboard_backup.h"
#include "profiles/profile_cache.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using test::ReadBytes;
using test::WriteBytes;

// A simulated keyboard, a default working image and a temporary folder, with the contexts that the
// backup and restore calls take. Messages shown to the user end up in prompt, where the tests read
// them back.
struct ProfileFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    KeyMatrix defaults;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingPrompt prompt;
    ConfigSets sets;
    test::TempFolder folder;
    // Initialised from folder, so it has to stay declared after it.
    const fs::path& dir = folder.Path();

    ProfileFixture() {
        texts.Set("MAIN_PROMPT_INPORT", "Import failed.");
        app.macroCapacity = sim::kDefaultMacroCapacityUnits * 128u;  // as read when the keyboard arrived
        {
            // Only the read of the keyboard's memory holds its lock: the configuration's lock is taken before
            // the keyboard's everywhere else.
            std::lock_guard lock(sim.keyboard.Lock());
            defaults = KeyMatrixFromBytes(sim.keyboard.Memory().defaultMatrix);
        }
        CreateDefaultImage(sets);
    }

    KeyboardReadContext ReadContext() { return {*sim.link, app, defaults, texts}; }
    DownloadContext Download() { return {*sim.link, app, defaults, prompt, texts}; }
    // Counts what the keyboard has received so far; zero proves that an operation stopped before
    // any traffic.
    std::size_t ReportsReceived() {
        std::lock_guard lock(sim.keyboard.Lock());
        return sim.keyboard.Received().size();
    }
};

TEST(KeyboardBackup, KeyboardWithoutMacroAreaGivesABareImage) {
    ProfileFixture f;
    const fs::path file = f.dir / "cache";
    KeyboardReadContext context = f.ReadContext();
    ASSERT_EQ(BuildImageFileFromKeyboard(context, file), 1);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(bytes.size(), kImageSize);
    EXPECT_EQ(bytes[kHeaderMacroCount], 0);
    EXPECT_EQ(CheckImageFile(file, f.prompt, f.texts), kImageFileWellFormed);
}

TEST(KeyboardBackup, FailedReadLeavesThePreviousFile) {
    ProfileFixture f;
    const fs::path file = f.dir / "backup.fwc";
    const std::vector<uint8_t> previous(100, 0x42);
    WriteBytes(file, previous);
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults().dropReplies = 1000;  // the keyboard stops answering
    }
    KeyboardReadContext context = f.ReadContext();
    EXPECT_EQ(BuildImageFileFromKeyboard(context, file), 0);
    // The old bytes must survive unchanged, so the target may not be truncated or replaced before
    // the keyboard has been read successfully.
    EXPECT_EQ(ReadBytes(file), previous);
}

TEST(Restore, BadHeaderShowsFormatThenImportMessageAndChangesNothing) {
    ProfileFixture f;
    const fs::path good = f.dir / "good.fwc";
    ASSERT_EQ(CreateImageFile(good), 1);
    std::vector<uint8_t> bytes = ReadBytes(good);
    bytes[kHeaderFlag] = 2;  // flag 2, checksum left as it was
    const fs::path bad = f.dir / "bad.fwc";
    WriteBytes(bad, bytes);
    f.sets.WorkingConfig.image->Record(0, 0x1E).kind = KindDisabled;  // an edit that must survive

    DownloadContext context = f.Download();
    EXPECT_EQ(RestoreConfiguration(f.sets, context, bad, f.dir / "$Profile0"), RestoreResult::Refused);
    // The order matters: the format check names the file first, then the restore adds its general
    // import message.
    EXPECT_THAT(f.prompt.messages, ElementsAre("Not a configuration file: " + bad.string(), "Import failed."));
    EXPECT_EQ(f.sets.WorkingConfig.image->Record(0, 0x1E).kind, KindDisabled);
    // The refusal comes before anything is sent, reads included.
    EXPECT_EQ(f.ReportsReceived(), 0u);
}

TEST(Restore, SendsAllProfilesAndUpdatesOnlyAnExistingCache) {
    ProfileFixture f;
    const fs::path file = f.dir / "remapped.fwc";
    f.sets.WorkingConfig.image->Record(2, 0x1E) = KeyRecord{KindKey, 0, 0x30, 0, 0};  // profile 2: A sends B
    ASSERT_EQ(BackupConfiguration(f.sets, file), 1);
    // Puts the working image back to defaults, so the remapped key found after the restore can
    // only have come from the file.
    CreateDefaultImage(f.sets);
    const fs::path cache = GetProfileCachePath(f.dir, 1);
    // The cache file is named $Profile0 even when profile 1 is asked for.
    EXPECT_EQ(cache, f.dir / "$Profile0");

    DownloadContext context = f.Download();
    ASSERT_EQ(RestoreConfiguration(f.sets, context, file, cache), RestoreResult::Restored);
    EXPECT_FALSE(fs::exists(cache)) << "restore must not create the cache";
    EXPECT_EQ(f.sets.WorkingConfig.image->Record(2, 0x1E).kind, KindKey);
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        // Each profile's block takes 512 bytes and each key 3, so key A at position 61 of profile
        // 2 starts at 1024 + 183 = 1207. The usage is the third of its bytes.
        const uint8_t* aInProfile2 = f.sim.keyboard.Memory().keyBlocks.data() + 2 * 512 + 61 * 3;
        EXPECT_EQ(aInProfile2[2], 0x05);  // B's keyboard usage at A's position
    }

    // With a cache file now in place, the same restore must overwrite it, leaving it byte for byte
    // equal to the restored file.
    ASSERT_EQ(CreateImageFile(cache), 1);
    ASSERT_EQ(RestoreConfiguration(f.sets, context, file, cache), RestoreResult::Restored);
    EXPECT_EQ(ReadBytes(cache), ReadBytes(file));
}

TEST(ProfileCache, SavesOnlyWhenTheCacheExists) {
    ProfileFixture f;
    const fs::path cache = GetProfileCachePath(f.dir, 0);
    // A missing cache gives 0 and is not created; once the file exists, the same call returns 1.
    EXPECT_EQ(SaveImageToProfileCache(f.sets, cache, true), 0);
    EXPECT_FALSE(fs::exists(cache));
    ASSERT_EQ(CreateImageFile(cache), 1);
    f.sets.WorkingConfig.image->Record(1, 0x20).kind = KindDisabled;
    EXPECT_EQ(SaveImageToProfileCache(f.sets, cache, true), 1);
    // Loading into separate sets shows that the edit was read from the file and not from the
    // working image.
    ConfigSets loaded;
    ASSERT_EQ(LoadImageFile(loaded, cache), 1);
    EXPECT_EQ(loaded.WorkingConfig.image->Record(1, 0x20).kind, KindDisabled);
}

}  // namespace
}  // namespace tessel
