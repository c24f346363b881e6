#include "device/device_presence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/device/recording_events.h"
#include "tests/support/sim_link.h"

namespace tessel {
namespace {

using ::testing::ElementsAre;

struct PresenceFixture {
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    test::RecordingEvents events;
    test::RecordingPrompt prompt;
    test::EchoTexts texts;
    DefaultMatrixStore matrix;
    PresenceContext context{*sim.link, app, events, prompt, texts, matrix};
};

TEST(DevicePresence, FirstArrivalReadsTheKeyboardRefreshesAndOpens) {
    PresenceFixture f;
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Memory().settings[kSettingsMacroCapacity] = 0x20;
    }
    EXPECT_EQ(OnDeviceCountChanged(f.context, 1), 0);
    EXPECT_THAT(f.events.Calls(), ElementsAre("refresh", "tray ready", "base icon 141", "open"));
    EXPECT_EQ(f.app.macroCapacity.load(), 0x20u * 128);
    EXPECT_EQ(f.app.lastDeviceCount.load(), 1);
    EXPECT_TRUE(f.app.presence.load());
    std::lock_guard lock(f.sim.keyboard.Lock());
    EXPECT_EQ(f.matrix.entries, f.sim.keyboard.Memory().defaultMatrix);
}

TEST(DevicePresence, LaterArrivalAndStartHiddenDoNotOpen) {
    PresenceFixture f;
    f.app.presence = true;  // started with /Start, or no keyboard at start-up
    OnDeviceCountChanged(f.context, 1);
    EXPECT_THAT(f.events.Calls(), ElementsAre("refresh", "tray ready", "base icon 141"));
}

TEST(DevicePresence, RepeatedCountDoesNothing) {
    PresenceFixture f;
    f.app.lastDeviceCount = 1;
    OnDeviceCountChanged(f.context, 1);
    EXPECT_TRUE(f.events.Calls().empty());
    EXPECT_TRUE(f.sim.keyboard.Received().empty());
}

TEST(DevicePresence, RemovalForgetsTheProfileClosesEditorsAndHides) {
    PresenceFixture f;
    f.app.lastDeviceCount = 1;
    f.app.activeProfile = 2;
    f.app.presence = true;
    OnDeviceCountChanged(f.context, 0);
    EXPECT_THAT(f.events.Calls(), ElementsAre("removed", "hide", "tray ready", "base icon 128"));
    EXPECT_EQ(f.app.activeProfile.load(), -1);
    EXPECT_EQ(f.app.lastDeviceCount.load(), 0);
}

TEST(DevicePresence, FailedMatrixReadPromptsKeepsTheOldMatrixAndStillArrives) {
    PresenceFixture f;
    f.matrix.entries.fill(0x33);
    {
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults().dropReplies = 3;  // the first matrix chunk never gets an answer
    }
    OnDeviceCountChanged(f.context, 1);
    EXPECT_THAT(f.prompt.messages, ElementsAre("text of MAIN_DEFAULT_MATRIX_PROMPT"));
    EXPECT_EQ(f.matrix.entries[0], 0x33);
    EXPECT_EQ(f.app.macroCapacity.load(), sim::kDefaultMacroCapacityUnits * 128u);
    EXPECT_THAT(f.events.Calls(), ElementsAre("refresh", "tray ready", "base icon 141", "open"));
}

}  // namespace
}  // namespace tessel
