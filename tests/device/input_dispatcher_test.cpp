/*
 * Runs an input dispatcher on a simulated link and checks where notifications end up: bank and
 * icon changes in the recorded window calls, device counts in the callback, command replies in the
 * exchange that waits for them. The tests that send input drain the simulated portmux before they
 * look at results, because handling goes on behind the test's back.
 */
#include "device/input_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/command_set.h"

#include "tests/device/recording_events.h"
#include "tests/support/sim_link.h"

namespace tessel {
namespace {

using ::testing::ElementsAre;

struct DispatcherFixture {
    test::SimLink sim = test::MakeSimLink();
    test::RecordingEvents events;
    // Atomic because a test polls these while the callback may run on another thread.
    std::atomic<int> countCalls{0};
    std::atomic<int> lastCount{-1};
    // The count value is stored before the call counter goes up, so a test that sees the counter
    // at 1 also finds the value that came with it.
    InputDispatcher dispatcher{*sim.link, events, [this](int count) {
                                   lastCount = count;
                                   ++countCalls;
                               }};
    DispatcherFixture() { dispatcher.RegisterReads(); }
};

TEST(InputDispatcher, TwoBankSwitchesRestoreTheBankAndWriteTheStatusTwice) {
    DispatcherFixture f;
    EXPECT_FALSE(f.dispatcher.GKeyBankIsB());
    f.sim.portmux.SendConsumerCode(kCodeGKeyBankSwitch);
    f.sim.portmux.Drain();
    EXPECT_TRUE(f.dispatcher.GKeyBankIsB());
    // The two status reports differ in the lowest bit of the second byte: 0x03 with bank B, 0x02
    // back on bank A.
    EXPECT_EQ(f.sim.portmux.LastLockStatus(), (std::vector<uint8_t>{0x05, 0x03}));
    f.sim.portmux.SendConsumerCode(kCodeGKeyBankSwitch);
    f.sim.portmux.Drain();
    EXPECT_FALSE(f.dispatcher.GKeyBankIsB());
    EXPECT_EQ(f.sim.portmux.LastLockStatus(), (std::vector<uint8_t>{0x05, 0x02}));
    EXPECT_THAT(f.events.Calls(), ElementsAre("bank B", "bank A"));
}

TEST(InputDispatcher, ConsumerCodesReachTheWindowInOrder) {
    DispatcherFixture f;
    // Only the first of these codes leaves a recorded call; the exact list at the end shows that
    // 0x1801 and 0x1234 add none.
    for (uint16_t code : {kCodeLightingChanged, uint16_t{0x1801}, uint16_t{0x1234}})
        f.sim.portmux.SendConsumerCode(code);
    f.sim.portmux.Drain();
    f.sim.portmux.SendConsumerCode(kCodeTransferStarted);
    f.sim.portmux.Drain();
    // Without this wait the two icon changes could be recorded in either order.
    f.dispatcher.WaitForIconThreads();
    f.sim.portmux.SendConsumerCode(kCodeTransferEnded);
    f.sim.portmux.Drain();
    f.dispatcher.WaitForIconThreads();
    EXPECT_THAT(f.events.Calls(), ElementsAre("lighting changed", "icon 142", "icon base"));
}

TEST(InputDispatcher, OnlyCommandInterfaceDeviceListChangesStartPresence) {
    DispatcherFixture f;
    const PortmuxNotification otherTag{0, kTagConsumer, 1, 0, 0, nullptr};
    // This one is answered with 1 as well but must not be counted: the single call found at the
    // end has to come from the unplug.
    EXPECT_EQ(f.dispatcher.Dispatch(otherTag), 1);
    f.sim.portmux.SetPlugged(false);  // reaches both reads; only the command read's counts
    f.sim.portmux.Drain();
    for (int i = 0; i < 1000 && f.countCalls.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop stops at the first count call, so this pause gives a wrong second one time to show
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(f.countCalls.load(), 1);
    EXPECT_EQ(f.lastCount.load(), 0);
}

TEST(InputDispatcher, CommandRepliesStillReachExchanges) {
    DispatcherFixture f;
    std::array<uint8_t, kSettingsSize> settings{};
    EXPECT_EQ(ReadSettings(*f.sim.link, settings), kResultDone);
}

}  // namespace
}  // namespace tessel
