// Loading the keyboard's configuration into the working image on arrival, against the simulated keyboard.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/image_file.h"
#include "device/command_set.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_loading.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

constexpr int kKeyAControl = 1058;  // key A: record 0x1E, LED 61 (its position in the simulated matrix)
constexpr std::size_t kKeyAPosition = 61;
constexpr std::size_t kKeyBPosition = 86;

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

        EXPECT_EQ(f.Load(), 0);
        EXPECT_EQ(test::ReadText(f.cache), "earlier cache");
        EXPECT_FALSE(f.sink.marks[kKeyAControl]);
        EXPECT_EQ(f.sink.pendingCalls, std::vector<bool>{false});
        std::lock_guard lock(f.sets.WorkingConfigLock);
        ASSERT_NE(f.sets.WorkingConfig.image, nullptr);
        EXPECT_EQ(f.sets.WorkingConfig.image->Block(0)[0x1E].kind, 0);
    }
}

}  // namespace
}  // namespace tessel
