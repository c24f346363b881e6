#include "device/device_presence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "device/input_dispatcher.h"
#include "device/presence_queue.h"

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
    EXPECT_THAT(f.events.Calls(), ElementsAre("tray ready", "refresh", "base icon 141", "open"));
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
    EXPECT_THAT(f.events.Calls(), ElementsAre("tray ready", "refresh", "base icon 141"));
}

TEST(DevicePresence, AnOpenAskedForDuringTheArrivalOpensTheWindowWhenItEnds) {
    PresenceFixture f;
    f.app.presence = true;  // started in the tray: the arrival alone would not open
    f.app.openAfterArrival = true;
    OnDeviceCountChanged(f.context, 1);
    EXPECT_THAT(f.events.Calls(), ElementsAre("tray ready", "refresh", "base icon 141", "open"));
    EXPECT_FALSE(f.app.openAfterArrival.load());
    EXPECT_FALSE(f.app.arrivalUnderway.load());
    // Taken once: the next arrival, after an unplug, stays in the tray again.
    OnDeviceCountChanged(f.context, 0);
    OnDeviceCountChanged(f.context, 1);
    const std::vector<std::string> calls = f.events.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 1);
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
    EXPECT_THAT(f.events.Calls(), ElementsAre("tray ready", "refresh", "base icon 141", "open"));
}

// The base icon and the last arrival or removal the window was told of.
std::pair<std::string, std::string> LastPresenceCalls(const std::vector<std::string>& calls) {
    std::pair<std::string, std::string> last;
    for (const std::string& call : calls) {
        if (call.rfind("base icon", 0) == 0) last.first = call;
        if (call == "refresh" || call == "removed") last.second = call;
    }
    return last;
}

// Device-list changes travel as in the program: the library's callback, the dispatcher, the presence queue.
// However closely plugs and unplugs follow each other, the program ends every burst in the state of the last
// count, and the next real change after it is not mistaken for a repeat.
TEST(DevicePresence, PlugsAndUnplugsAtRandomSpacingEndInTheLastCountsState) {
    PresenceFixture f;
    {
        // Arrival then takes a few milliseconds of exchanges, as with a real keyboard, so changes overlap it.
        std::lock_guard lock(f.sim.keyboard.Lock());
        f.sim.keyboard.Faults().latency = std::chrono::microseconds(200);
    }
    PresenceQueue queue([&f](int count) { OnDeviceCountChanged(f.context, count); });
    InputDispatcher dispatcher(*f.sim.link, f.events, [&queue](int count) { queue.Post(count); });
    dispatcher.RegisterReads();
    f.app.presence = true;
    EXPECT_EQ(queue.PostQueried([&f] { return QueryDeviceCount(*f.sim.link); }), 1);

    constexpr int kBursts = 60;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> toggles(1, 5);
    std::uniform_int_distribution<int> spacingMicroseconds(0, 1000);
    bool plugged = true;
    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = toggles(random); i > 0; --i) {
            plugged = !plugged;
            f.sim.portmux.SetPlugged(plugged);
            std::this_thread::sleep_for(std::chrono::microseconds(spacingMicroseconds(random)));
        }
        f.sim.portmux.Drain();
        queue.WaitUntilIdle();
        const auto [icon, event] = LastPresenceCalls(f.events.Calls());
        EXPECT_EQ(f.app.lastDeviceCount.load(), plugged ? 1 : 0) << "burst " << burst;
        EXPECT_EQ(icon, plugged ? "base icon 141" : "base icon 128") << "burst " << burst;
        EXPECT_EQ(event, plugged ? "refresh" : "removed") << "burst " << burst;
    }
}

}  // namespace
}  // namespace tessel
