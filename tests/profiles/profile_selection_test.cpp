// Switching the keyboard's active profile, against the simulated keyboard: what the window shows when the
// keyboard does not take the switch, and a settings block that is only ever written back whole.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "config/active_profile.h"
#include "device/command_set.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_loading.h"
#include "profiles/profile_selection.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sim_keys.h"

namespace tessel {
namespace {

using test::kKeyAControl;
using test::kKeyAPosition;
using test::kKeyBPosition;
// A settings read cut to this many bytes ends inside the effect list: the bytes after it never arrive.
constexpr std::size_t kCutSettingsReply = 20;

class QuietWindow : public ProfileSwitchWindow {
public:
    bool KeyEditorOpen() const override { return false; }
    bool ChangesPending() const override { return false; }
    void ApplyEditsFirst() override {}
};

struct SwitchFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    DefaultMatrixStore matrix;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingPrompt prompt;
    test::RecordingSink sink;
    ConfigSets sets;
    test::TempFolder folder;
    UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                          folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "no-template"};
    QuietWindow window;

    // The keyboard holds profile 1, whose key A sends what key B sends by default; the window has loaded it.
    SwitchFixture() {
        texts.Set("PROFILE_SWITCH_FAILED", "The keyboard did not switch.");
        {
            std::lock_guard lock(sim.keyboard.Lock());
            auto& memory = sim.keyboard.Memory();
            memory.settings[kSettingsActiveProfile] = 1;
            auto* block = memory.keyBlocks.data() + kKeyBlockStride;
            std::copy_n(block + kKeyBPosition * 3, 3, block + kKeyAPosition * 3);
        }
        EXPECT_TRUE(RefreshDefaultMatrix(*sim.link, matrix));
        ProfileLoadContext load{sets, *sim.link, app, matrix, files, texts, sink};
        LoadProfileFromKeyboard(load, false);
        EXPECT_TRUE(sink.marks.at(kKeyAControl));
    }
    // A switch as the window makes it: prepared, the keyboard told (by the keyboard model), then shown.
    int Select(int index) {
        ProfileSwitchContext context{sets, app, prompt, texts, GetProfileCachePath(files.folder, 0), sink};
        if (index >= kProfileCount) index = 0;
        if (!PrepareProfileSwitch(context, window)) return 0;
        if (index < 0) return FinishProfileSwitch(context, true);
        return FinishProfileSwitch(context, SwitchKeyboardProfile(*sim.link, app, index));
    }
    std::array<uint8_t, kSettingsSize> KeyboardSettings() {
        std::lock_guard lock(sim.keyboard.Lock());
        return sim.keyboard.Memory().settings;
    }
    std::size_t SettingsWrites() {
        std::lock_guard lock(sim.keyboard.Lock());
        const auto& received = sim.keyboard.Received();
        return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [](const Report& r) {
            return r[kReportCommandOffset] == static_cast<uint8_t>(CommandCode::WriteSettings);
        }));
    }
};

TEST(SetActiveProfile, TellsWhetherTheKeyboardTookTheProfileAndWritesBackOnlyAWholeBlock) {
    struct Case {
        const char* name;
        int profile;
        std::function<void(test::SimLink&)> fault;
        int result;
        int cacheAfter;          // the cache before the call is 1
        std::size_t writesSent;  // a write answered with a failure is tried three times
    };
    const Case cases[] = {
        {"taken", 2, [](test::SimLink&) {}, kResultDone, 2, 1},
        {"settings read cut short: nothing written back", 2,
         [](test::SimLink& s) { s.CutRepliesTo(static_cast<uint8_t>(CommandCode::ReadSettings), kCutSettingsReply); },
         kResultShortReply, 1, 0},
        {"settings write answered 0xFE: the cache is unknown", 2,
         [](test::SimLink& s) {
             std::lock_guard lock(s.keyboard.Lock());
             s.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteSettings);
         },
         kResultStatusFE, -1, 3},
        {"no such profile", 3, [](test::SimLink&) {}, kResultBadProfile, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchFixture f;
        const std::array<uint8_t, kSettingsSize> before = f.KeyboardSettings();
        c.fault(f.sim);
        EXPECT_EQ(SetActiveProfile(*f.sim.link, f.app, c.profile), c.result);
        EXPECT_EQ(f.app.activeProfile.load(), c.cacheAfter);
        EXPECT_EQ(f.SettingsWrites(), c.writesSent);
        std::array<uint8_t, kSettingsSize> expected = before;  // the simulated keyboard stores even a failed write
        if (c.writesSent > 0) expected[kSettingsActiveProfile] = static_cast<uint8_t>(c.profile);
        EXPECT_EQ(f.KeyboardSettings(), expected);
    }
}

// The window went on showing profile 1 while its buttons did; a refused switch must not leave the key marks on
// another block, nor report success.
TEST(SelectProfile, ASwitchTheKeyboardDoesNotTakeIsReportedAndTheShownProfileStays) {
    struct Case {
        const char* name;
        std::function<void(test::SimLink&)> fault;
    };
    const Case cases[] = {
        {"settings read answered 0xFE",
         [](test::SimLink& s) {
             std::lock_guard lock(s.keyboard.Lock());
             s.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadSettings);
         }},
        {"settings read cut short",
         [](test::SimLink& s) { s.CutRepliesTo(static_cast<uint8_t>(CommandCode::ReadSettings), kCutSettingsReply); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchFixture f;
        const std::array<uint8_t, kSettingsSize> before = f.KeyboardSettings();
        f.sink.marks.clear();
        c.fault(f.sim);
        EXPECT_EQ(f.Select(2), 0);
        EXPECT_EQ(f.prompt.messages, std::vector<std::string>{"The keyboard did not switch."});
        EXPECT_EQ(f.app.activeProfile.load(), 1) << "asked of the keyboard again";
        EXPECT_TRUE(f.sink.marks.at(kKeyAControl)) << "the marks are profile 1's";
        EXPECT_EQ(f.KeyboardSettings(), before);
    }
}

// The keyboard stored the switch but answered its write with a failure: asked again, it holds the new profile.
TEST(SelectProfile, AFailedWriteAfterWhichTheKeyboardHoldsTheProfileCountsAsSwitched) {
    SwitchFixture f;
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteSettings);
    }
    EXPECT_EQ(f.Select(0), 1);
    EXPECT_EQ(f.app.activeProfile.load(), 0);
    EXPECT_FALSE(f.sink.marks.at(kKeyAControl));
    EXPECT_TRUE(f.prompt.messages.empty());
}

TEST(SelectProfile, ASwitchTheKeyboardTakesShowsTheNewProfilesKeysAndTheDefaultItemSendsNothing) {
    SwitchFixture f;
    EXPECT_EQ(f.Select(0), 1);
    EXPECT_EQ(f.app.activeProfile.load(), 0);
    EXPECT_EQ(f.KeyboardSettings()[kSettingsActiveProfile], 0);
    EXPECT_FALSE(f.sink.marks.at(kKeyAControl));

    EXPECT_EQ(f.Select(-1), 1);
    EXPECT_EQ(f.SettingsWrites(), 1u);
    EXPECT_TRUE(f.prompt.messages.empty());
}

}  // namespace
}  // namespace tessel
